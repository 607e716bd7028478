/*
 * Estimates how many pixels high a box's bounding sphere appears, then turns that size into a
 * choice among a mesh's coarser copies.
 */
#include "engine/render/mesh_detail.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace engine {

float projected_size(const Aabb& bounds, const CameraView& camera, float pixels_high) {
  constexpr float kWhole = std::numeric_limits<float>::infinity();
  if (bounds.empty()) return kWhole;
  const float radius = glm::length(bounds.half_extents());
  // projection[1][1] is 1 / tan(half the vertical field of view), or 2 / height for an orthographic view.
  const float across = 2.0f * radius * camera.projection[1][1] * pixels_high * 0.5f;
  // An orthographic matrix has 0 here, and its size does not depend on distance.
  if (camera.projection[2][3] == 0.0f) return std::abs(across);
  const float distance = glm::distance(bounds.centre(), camera.position);
  // With the camera inside the sphere, infinity is below no threshold, so the full mesh is chosen.
  if (distance <= radius) return kWhole;
  return std::abs(across) / distance;
}

std::size_t detail_level(float size, std::span<const float> below, std::size_t coarser) {
  std::size_t level = 0;
  // The last threshold above the size wins, so `below` should descend: with {100, 40}, size 50
  // gives level 1 and size 30 level 2.
  for (std::size_t i = 0; i < below.size(); ++i)
    if (size < below[i]) level = i + 1;
  return std::min(level, coarser);
}

const MeshPtr& mesh_for_size(const MeshPtr& mesh, float size, std::span<const float> below) {
  if (!mesh) return mesh;
  const std::size_t level = detail_level(size, below, mesh->coarser.size());
  return level == 0 ? mesh : mesh->coarser[level - 1];
}

}  // namespace engine
