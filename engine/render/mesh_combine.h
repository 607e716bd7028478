#pragma once

#include "engine/render/mesh.h"

#include <glm/glm.hpp>

#include <optional>
#include <span>

namespace engine {

// One source of a combine: a mesh, where it goes, and optionally the colour of the material it was drawn
// with so a merged mesh keeps the look of its parts under a single white material.
struct CombineInput {
  const MeshData* mesh = nullptr;  // skipped when null
  glm::mat4 transform{1.0f};       // source mesh space -> combined mesh space
  std::optional<glm::vec4> tint;   // baked into vertex colours
};

// Appends every source into one mesh: positions by `transform`, normals by its inverse transpose (so
// non-uniform scale keeps them perpendicular), triangle winding flipped where a transform mirrors. The
// result has vertex colours as soon as any source has colours or a tint (white elsewhere).
MeshData combine(std::span<const CombineInput> inputs);

}  // namespace engine
