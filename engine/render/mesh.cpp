/*
 * Derives a mesh's box from its vertices and tests whether its arrays fit together. The checks run
 * in order and the first failure returns its message, so attribute sizes are settled before
 * indices are tested against the vertex count.
 */
#include "engine/render/mesh.h"

#include <cmath>

namespace engine {

Aabb MeshData::bounds() const {
  // Starts empty and stays so for a mesh without positions.
  Aabb box;
  for (const glm::vec3& p : positions) box.extend(p);
  return box;
}

std::string MeshData::check() const {
  const std::size_t n = positions.size();
  if (normals.size() != n) return "mesh has " + std::to_string(normals.size()) + " normals for " +
                                  std::to_string(n) + " positions";
  if (uvs.size() != n) return "mesh has " + std::to_string(uvs.size()) + " uvs for " + std::to_string(n) +
                              " positions";
  // Colours are optional, so only a partly filled array fails.
  if (!colours.empty() && colours.size() != n)
    return "mesh has " + std::to_string(colours.size()) + " colours for " + std::to_string(n) + " positions";
  if (indices.size() % 3 != 0)
    return "mesh index count " + std::to_string(indices.size()) + " is not a multiple of 3";
  for (std::size_t i = 0; i < indices.size(); ++i) {
    // With 4 vertices, indices 0 to 3 pass and 4 is reported.
    if (indices[i] >= n)
      return "mesh index " + std::to_string(i) + " is " + std::to_string(indices[i]) + ", past " +
             std::to_string(n) + " vertices";
  }
  for (std::size_t i = 0; i < n; ++i) {
    const glm::vec3& p = positions[i];
    if (!std::isfinite(p.x) || !std::isfinite(p.y) || !std::isfinite(p.z))
      return "mesh position " + std::to_string(i) + " is not finite";
  }
  return {};
}

}  // namespace engine
