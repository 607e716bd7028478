/*
 * Merges meshes in two passes over the inputs: the first totals the sizes and decides whether the
 * result carries colours, the second appends transformed vertices and rebased triangles. Both
 * passes must skip null meshes alike for the totals to match.
 */
#include "engine/render/mesh_combine.h"

#include <cmath>

namespace engine {

MeshData combine(std::span<const CombineInput> inputs) {
  MeshData out;
  bool coloured = false;
  std::size_t vertices = 0, indices = 0;
  for (const CombineInput& in : inputs) {
    if (!in.mesh) continue;
    // Must be known before any vertex is written, or colours would be missing for the sources
    // ahead of the first coloured one.
    coloured = coloured || in.tint || !in.mesh->colours.empty();
    vertices += in.mesh->vertex_count();
    indices += in.mesh->indices.size();
  }
  out.positions.reserve(vertices);
  out.normals.reserve(vertices);
  out.uvs.reserve(vertices);
  if (coloured) out.colours.reserve(vertices);
  out.indices.reserve(indices);

  for (const CombineInput& in : inputs) {
    if (!in.mesh) continue;
    const MeshData& src = *in.mesh;
    // Taken before this source's vertices are appended: with 24 already present, its index 2
    // becomes 26.
    const auto base = static_cast<std::uint32_t>(out.positions.size());
    const glm::mat3 normal_matrix = glm::transpose(glm::inverse(glm::mat3(in.transform)));
    for (std::size_t i = 0; i < src.vertex_count(); ++i) {
      out.positions.push_back(glm::vec3(in.transform * glm::vec4(src.positions[i], 1.0f)));
      const glm::vec3 n = normal_matrix * src.normals[i];
      const float len = glm::length(n);
      // A normal that collapses to zero length cannot be normalized, so the source normal is kept.
      out.normals.push_back(len > 0.0f ? n / len : src.normals[i]);
      out.uvs.push_back(src.uvs[i]);
      if (coloured) {
        const glm::vec4 vertex = src.colours.empty() ? glm::vec4(1.0f) : src.colours[i];
        out.colours.push_back(vertex * in.tint.value_or(glm::vec4(1.0f)));
      }
    }
    // A negative determinant means a reflection, which would turn the triangles inside out;
    // swapping b and c restores their facing.
    const bool mirrored = glm::determinant(glm::mat3(in.transform)) < 0.0f;
    for (std::size_t t = 0; t + 2 < src.indices.size(); t += 3) {
      const std::uint32_t a = base + src.indices[t], b = base + src.indices[t + 1], c = base + src.indices[t + 2];
      if (mirrored) {
        out.indices.insert(out.indices.end(), {a, c, b});
      } else {
        out.indices.insert(out.indices.end(), {a, b, c});
      }
    }
  }
  return out;
}

}  // namespace engine
