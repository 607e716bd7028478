#include "engine/render/frustum.h"

#include <cmath>

namespace engine {

Frustum Frustum::from_view_projection(const glm::mat4& m) {
  // Rows of the matrix combine into the clip planes (left, right, bottom, top, near, far).
  const glm::vec4 row0(m[0][0], m[1][0], m[2][0], m[3][0]);
  const glm::vec4 row1(m[0][1], m[1][1], m[2][1], m[3][1]);
  const glm::vec4 row2(m[0][2], m[1][2], m[2][2], m[3][2]);
  const glm::vec4 row3(m[0][3], m[1][3], m[2][3], m[3][3]);
  Frustum f;
  f.planes_ = {row3 + row0, row3 - row0, row3 + row1, row3 - row1, row3 + row2, row3 - row2};
  for (glm::vec4& p : f.planes_) {
    const float len = glm::length(glm::vec3(p));
    if (len > 0.0f) p /= len;
  }
  return f;
}

bool Frustum::intersects(const Aabb& box) const {
  if (box.empty()) return false;
  const glm::vec3 c = box.centre();
  const glm::vec3 e = box.half_extents();
  for (const glm::vec4& p : planes_) {
    const glm::vec3 n(p);
    const float distance = glm::dot(n, c) + p.w;
    const float radius = std::abs(n.x) * e.x + std::abs(n.y) * e.y + std::abs(n.z) * e.z;
    if (distance + radius < 0.0f) return false;
  }
  return true;
}

bool Frustum::intersects_sphere(glm::vec3 centre, float radius) const {
  for (const glm::vec4& p : planes_)
    if (p.x * centre.x + p.y * centre.y + p.z * centre.z + p.w < -radius) return false;
  return true;
}

}  // namespace engine
