#pragma once

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

namespace engine {

// Where a frame is seen from. The scene is left-handed (a camera looks along its +z with +x to the right),
// so `view` ends with a mirror of z into GL's convention (looking down -z, clip z in -w..w); the renderer
// turns its front-face winding to match.
struct CameraView {
  glm::mat4 view{1.0f};
  glm::mat4 projection{1.0f};
  glm::vec3 position{0.0f};
  glm::vec3 forward{0.0f, 0.0f, 1.0f};  // unit view direction in world space
  float near_plane = 0.1f;
  float far_plane = 400.0f;

  glm::mat4 view_projection() const { return projection * view; }

  // Perspective camera at `position` with `rotation` (its +z is the view direction, +y up).
  // fov in degrees [Limit: 1..179], aspect = width / height, planes in metres [Limit: 0 < near < far].
  static CameraView from_pose(glm::vec3 position, glm::quat rotation, float fov_y_degrees, float aspect,
                              float near_plane = 0.1f, float far_plane = 400.0f);
  // The same, turned to face `target` with world +y kept up.
  static CameraView look_at(glm::vec3 eye, glm::vec3 target, float fov_y_degrees, float aspect,
                            float near_plane = 0.1f, float far_plane = 400.0f);
};

}  // namespace engine
