#include "engine/render/camera_view.h"

#include <glm/gtc/matrix_transform.hpp>

#include <algorithm>
#include <cmath>

namespace engine {

CameraView CameraView::look_at(glm::vec3 eye, glm::vec3 target, float fov_y_degrees, float aspect,
                               float near_plane, float far_plane) {
  CameraView c;
  c.position = eye;
  const glm::vec3 dir = target - eye;
  c.forward = glm::length(dir) > 0.0f ? glm::normalize(dir) : glm::vec3(0, 0, -1);
  // Looking straight up or down: any up that is not parallel keeps lookAt defined.
  const glm::vec3 up = std::abs(c.forward.y) > 0.999f ? glm::vec3(0, 0, -1) : glm::vec3(0, 1, 0);
  c.view = glm::lookAt(eye, eye + c.forward, up);
  c.near_plane = near_plane;
  c.far_plane = far_plane;
  c.projection = glm::perspective(glm::radians(std::clamp(fov_y_degrees, 1.0f, 179.0f)),
                                  std::max(aspect, 1e-3f), near_plane, far_plane);
  return c;
}

}  // namespace engine
