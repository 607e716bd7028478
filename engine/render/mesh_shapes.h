#pragma once

#include <glm/glm.hpp>
#include <optional>
#include <span>
#include <string>

#include "engine/render/mesh.h"
#include "engine/base/error.h"

namespace engine {

// Shape generators. The scene is left-handed as seen: y up, z forward, x to the right. Every shape is
// centred on the origin, each triangle's cross product (b - a) x (c - a) points outward, and every flat face
// (and each curved side) carries UVs 0..1 with u to the right and v up for a viewer outside, so text reads
// correctly and materials set the repeat with their tiling. Sizes are in metres [Limit: > 0]; segment counts
// are clamped to at least 3.

// Six faces of `size`; the top face has v towards +z.
MeshData make_box(glm::vec3 size);

// One face in the XZ plane facing +y, size.x along x and size.y along z.
MeshData make_plane(glm::vec2 size);

// Axis along y, with caps.
MeshData make_cylinder(float radius, float height, int segments = 24);

// Axis along y; `height` is the full height including both hemispheres and is raised to 2 * radius.
MeshData make_capsule(float radius, float height, int segments = 16, int rings_per_cap = 6);

MeshData make_sphere(float radius, int segments = 24, int rings = 12);

// A simple polygon (either winding, no self-crossing) in the XZ plane, point = (x, z), extruded along y to
// `height` with caps. Fails on fewer than 3 distinct points, zero area, a crossing outline or height <= 0.
Result<MeshData> make_extrusion(std::span<const glm::vec2> outline, float height);

}  // namespace engine
