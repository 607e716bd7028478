#pragma once

#include <cstdint>
#include <glm/glm.hpp>
#include <optional>
#include <string>
#include <vector>

#include "engine/base/error.h"

namespace engine {

// 8-bit RGBA pixels, row 0 at the top (as a PNG stores them).
struct Image {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> rgba;

  Image() = default;
  Image(int w, int h, glm::u8vec4 fill = {0, 0, 0, 255});

  glm::u8vec4 at(int x, int y) const;
  void set(int x, int y, glm::u8vec4 colour);
  void fill_rect(int x0, int y0, int x1, int y1, glm::u8vec4 colour);  // [x0, x1) x [y0, y1), clipped
  void flip_rows();
};

// False with `error` naming the file when it cannot be written.
// The error of either names the file.
Status write_png(const Image& image, const std::string& path);
Result<Image> read_png(const std::string& path);

}  // namespace engine
