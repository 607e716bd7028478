/*
 * Builds view and projection matrices from a pose. look_at only works out a rotation and hands it
 * to from_pose, so both share the same limits and mirroring.
 */
#include "engine/render/camera_view.h"

#include <glm/gtc/matrix_transform.hpp>

#include <algorithm>
#include <cmath>

namespace engine {

CameraView CameraView::from_pose(glm::vec3 position, glm::quat rotation, float fov_y_degrees, float aspect,
                                 float near_plane, float far_plane) {
  CameraView c;
  c.position = position;
  c.forward = glm::normalize(rotation * glm::vec3(0, 0, 1));
  const glm::mat4 pose = glm::translate(glm::mat4(1.0f), position) * glm::mat4_cast(glm::normalize(rotation));
  // The mirror is applied after the inverse pose: a point 5 m ahead has z = 5 in camera space and
  // leaves with z = -5.
  c.view = glm::scale(glm::mat4(1.0f), glm::vec3(1, 1, -1)) * glm::inverse(pose);
  c.near_plane = std::max(near_plane, 1e-4f);
  // Keeps the depth range from collapsing: near 0.3 with far 0.1 gives far 0.3003.
  c.far_plane = std::max(far_plane, c.near_plane * 1.001f);
  c.projection = glm::perspective(glm::radians(std::clamp(fov_y_degrees, 1.0f, 179.0f)),
                                  std::max(aspect, 1e-3f), c.near_plane, c.far_plane);
  return c;
}

CameraView CameraView::look_at(glm::vec3 eye, glm::vec3 target, float fov_y_degrees, float aspect,
                               float near_plane, float far_plane) {
  const glm::vec3 dir = target - eye;
  // When eye and target coincide there is no direction to normalize, so +z is used.
  const glm::vec3 f = glm::length(dir) > 0.0f ? glm::normalize(dir) : glm::vec3(0, 0, 1);
  // Looking straight up or down: +z stands in for up so the basis stays defined.
  const glm::vec3 up = std::abs(f.y) > 0.999f ? glm::vec3(0, 0, 1) : glm::vec3(0, 1, 0);
  const glm::vec3 r = glm::normalize(glm::cross(up, f));
  const glm::vec3 u = glm::cross(f, r);
  return from_pose(eye, glm::quat_cast(glm::mat3(r, u, f)), fov_y_degrees, aspect, near_plane, far_plane);
}

}  // namespace engine
