#pragma once

#include <glm/glm.hpp>

namespace engine {

// Where a frame is seen from: GL-convention matrices (right-handed view, clip z in -w..w).
struct CameraView {
  glm::mat4 view{1.0f};
  glm::mat4 projection{1.0f};
  glm::vec3 position{0.0f};
  glm::vec3 forward{0.0f, 0.0f, -1.0f};  // unit view direction in world space
  float near_plane = 0.1f;
  float far_plane = 400.0f;

  glm::mat4 view_projection() const { return projection * view; }

  // Perspective camera at `eye` looking at `target` with +y up. fov in degrees [Limit: 1..179],
  // aspect = width / height.
  static CameraView look_at(glm::vec3 eye, glm::vec3 target, float fov_y_degrees, float aspect,
                            float near_plane = 0.1f, float far_plane = 400.0f);
};

}  // namespace engine
