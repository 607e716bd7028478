#pragma once

#include <glm/glm.hpp>

#include <limits>

namespace engine {

// Axis-aligned box, in the space its producer states (mesh-local or world). A default box is empty
// (min > max) and grows with extend().
struct Aabb {
  glm::vec3 min{std::numeric_limits<float>::max()};
  glm::vec3 max{std::numeric_limits<float>::lowest()};

  bool empty() const { return min.x > max.x || min.y > max.y || min.z > max.z; }
  glm::vec3 centre() const { return (min + max) * 0.5f; }
  glm::vec3 half_extents() const { return (max - min) * 0.5f; }

  void extend(glm::vec3 point) {
    min = glm::min(min, point);
    max = glm::max(max, point);
  }
  void extend(const Aabb& other) {
    if (other.empty()) return;
    extend(other.min);
    extend(other.max);
  }
};

// The smallest axis-aligned box holding `box` after the affine transform `m`. Empty stays empty.
Aabb transform_bounds(const Aabb& box, const glm::mat4& m);

}  // namespace engine
