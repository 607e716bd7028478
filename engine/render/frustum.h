#pragma once

#include "engine/render/bounds.h"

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

}  // namespace engine
