#pragma once

#include <cstddef>
#include <span>

#include "engine/render/bounds.h"
#include "engine/render/camera_view.h"
#include "engine/render/mesh.h"

namespace engine {

// Far detail. A mesh may carry coarser copies of itself (MeshData::coarser: generated round shapes do), and
// each draw picks the copy its size on screen calls for, so a crowd far down a hall costs a few dozen
// triangles a part instead of hundreds. The rule looks only at the item's bounds, the camera and the
// picture's height, so every frame and every pass that sees the same thing picks the same copy.

// How many pixels the sphere round `bounds` spans across in a picture `pixels_high` tall seen through
// `camera` (its bounds' radius over distance, scaled by the picture's height and the field of view; for an
// orthographic view, by the view's height alone). Infinite when the camera is inside that sphere or the
// bounds are empty (always drawn in full).
float projected_size(const Aabb& bounds, const CameraView& camera, float pixels_high);

// Which copy draws an item `size` pixels across: 0 for the mesh itself, i for its coarser[i - 1]. Level i is
// chosen below `below[i - 1]` pixels (the thresholds run from large to small; a zero threshold never
// applies); a mesh with fewer `coarser` copies draws with its coarsest.
std::size_t detail_level(float size, std::span<const float> below, std::size_t coarser);

// The mesh that draws `mesh` at `size` pixels by the rule above.
const MeshPtr& mesh_for_size(const MeshPtr& mesh, float size, std::span<const float> below);

}  // namespace engine
