#pragma once

#include <glm/glm.hpp>
#include <string>

#include "engine/base/error.h"

namespace engine::testing {

// A shown SDL window with a current OpenGL 3.3 core context, for tests that draw and read back pixels.
// Window tests run under Xvfb, so nobody sees it.
class GlTestWindow {
 public:
  GlTestWindow() = default;
  ~GlTestWindow();
  GlTestWindow(const GlTestWindow&) = delete;
  GlTestWindow& operator=(const GlTestWindow&) = delete;

  Status open(glm::ivec2 size);
  void close();
  void swap();
  glm::ivec2 size() const { return size_; }

 private:
  void* window_ = nullptr;
  void* context_ = nullptr;
  glm::ivec2 size_{0};
};

}  // namespace engine::testing
