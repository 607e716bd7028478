#include "engine/render/bounds.h"

#include <cmath>

namespace engine {

Aabb transform_bounds(const Aabb& box, const glm::mat4& m) {
  if (box.empty()) return box;
  // Centre/extent form: the new half extent on each axis is the sum of the absolute matrix row times the
  // old half extents, which is exact for an affine transform of a box.
  const glm::vec3 c = glm::vec3(m * glm::vec4(box.centre(), 1.0f));
  const glm::vec3 e = box.half_extents();
  glm::vec3 out_e(0.0f);
  for (int axis = 0; axis < 3; ++axis) {
    for (int col = 0; col < 3; ++col) out_e[axis] += std::abs(m[col][axis]) * e[col];
  }
  Aabb out;
  out.min = c - out_e;
  out.max = c + out_e;
  return out;
}

}  // namespace engine
