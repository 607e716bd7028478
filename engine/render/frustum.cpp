#include "engine/render/frustum.h"

#include <algorithm>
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

ViewHull view_between_heights(const CameraView& camera, float reach, float y_lo, float y_hi) {
  ViewHull hull;
  const glm::mat4 to_world = glm::inverse(camera.view_projection());
  if (!std::isfinite(to_world[0][0])) return hull;
  // Corner i has x from bit 0 and y from bit 1 of i; 0..3 lie on the near plane, 4..7 at the reach.
  std::array<glm::vec3, 8> corner{};
  for (int i = 0; i < 4; ++i) {
    const glm::vec2 ndc(i & 1 ? 1.0f : -1.0f, i & 2 ? 1.0f : -1.0f);
    const glm::vec4 n = to_world * glm::vec4(ndc, -1.0f, 1.0f), f = to_world * glm::vec4(ndc, 1.0f, 1.0f);
    if (std::abs(n.w) < 1e-9f || std::abs(f.w) < 1e-9f) return hull;
    const glm::vec3 near = glm::vec3(n) / n.w, far = glm::vec3(f) / f.w;
    const float dn = glm::dot(near - camera.position, camera.forward);
    const float df = glm::dot(far - camera.position, camera.forward);
    const float t = df - dn > 1e-6f ? std::clamp((reach - dn) / (df - dn), 0.0f, 1.0f) : 1.0f;
    corner[i] = near;
    corner[i + 4] = near + (far - near) * t;
  }
  hull.valid = true;
  if (!(y_lo <= y_hi)) return hull;
  auto add = [&hull](glm::vec3 p) { hull.points[std::size_t(hull.count++)] = p; };
  for (const glm::vec3& p : corner) {
    if (p.y >= y_lo && p.y <= y_hi) add(p);
  }
  // A corner of the cut solid is either a corner inside the heights or where an edge crosses one of them.
  static constexpr std::array<std::array<int, 2>, 12> kEdges{
      {{0, 1}, {2, 3}, {0, 2}, {1, 3}, {4, 5}, {6, 7}, {4, 6}, {5, 7}, {0, 4}, {1, 5}, {2, 6}, {3, 7}}};
  for (const auto& [i, j] : kEdges) {
    const glm::vec3 a = corner[std::size_t(i)], b = corner[std::size_t(j)];
    for (const float y : {y_lo, y_hi}) {
      if ((a.y - y) * (b.y - y) < 0.0f) {
        const glm::vec3 p = a + (b - a) * ((y - a.y) / (b.y - a.y));
        add({p.x, y, p.z});
      }
    }
  }
  return hull;
}

}  // namespace engine
