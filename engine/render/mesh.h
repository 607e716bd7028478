#pragma once

#include "engine/render/bounds.h"

#include <glm/glm.hpp>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace engine {

struct MeshData;
// Meshes are shared between renderers and never changed once shared: whoever needs a different mesh makes
// a new one. The renderer keys its GPU copies by this pointer.
using MeshPtr = std::shared_ptr<const MeshData>;

// Triangle mesh on the CPU: what shape generators and the combiner produce, what physics reads for
// colliders and what the renderer uploads. Attribute arrays run in parallel, one entry per vertex.
struct MeshData {
  std::vector<glm::vec3> positions;
  std::vector<glm::vec3> normals;      // unit length
  std::vector<glm::vec2> uvs;          // texture units: 1 is one repeat of the texture
  std::vector<glm::vec4> colours;      // empty, or one per vertex; multiplies the material colour
  std::vector<std::uint32_t> indices;  // triangles, counter-clockwise seen from outside
  // Coarser copies of the same surface for drawing it small on screen, each with fewer triangles than the
  // one before (engine/render/mesh_detail.h picks one per draw); generated round shapes carry them, other
  // meshes none. Drawing only: colliders and the combiner read the mesh itself.
  std::vector<MeshPtr> coarser;

  std::size_t vertex_count() const { return positions.size(); }
  std::size_t triangle_count() const { return indices.size() / 3; }
  bool empty() const { return indices.empty(); }

  Aabb bounds() const;

  // Empty when the mesh is well formed; otherwise the first fault found (array sizes disagree, an index
  // out of range, a non-finite position), worded for an error line.
  std::string check() const;
};

}  // namespace engine
