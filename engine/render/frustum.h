#pragma once

#include "engine/render/bounds.h"
#include "engine/render/camera_view.h"

#include <glm/glm.hpp>

#include <array>

namespace engine {

// Six planes of a view volume in world space, for culling boxes before they are drawn.
class Frustum {
 public:
  // From a GL-convention view-projection matrix (clip z in -w..w); works for perspective and orthographic.
  static Frustum from_view_projection(const glm::mat4& view_projection);

  // False only when the box lies wholly outside one plane; boxes near corners may pass (conservative).
  bool intersects(const Aabb& box) const;
  // The same for a sphere (world centre, radius); exact against each plane, so tighter than its box.
  bool intersects_sphere(glm::vec3 centre, float radius) const;

 private:
  // Each plane is (normal, d) with normal pointing inside: inside when dot(normal, p) + d >= 0.
  std::array<glm::vec4, 6> planes_{};
};

// The part of a camera's view from its near plane out to `reach` metres along its forward axis, cut to the
// world heights `y_lo`..`y_hi`: the corners of that solid, whose hull it is. Only this part can hold a
// surface when nothing in the scene lies outside those heights, so fitting to it spares the rest of the view.
// `count` is 0 when the view misses those heights; `valid` is false when the camera's matrices cannot be
// inverted (nothing is known about its view then).
struct ViewHull {
  std::array<glm::vec3, 32> points{};  // 8 corners and at most 2 cuts on each of the 12 edges
  int count = 0;
  bool valid = false;
};
ViewHull view_between_heights(const CameraView& camera, float reach, float y_lo, float y_hi);

}  // namespace engine
