#pragma once

#include "engine/render/render_list.h"

namespace engine {

class World;

// The frame as the World shows it: the drawing camera's view (see Camera), the first sun, and an item for
// every Model that is active and enabled and has a drawable Model, with what the active ViewOccluders
// hide from that view. `out` is cleared first and its storage reused. Returns false when no camera is active;
// the items are still gathered.
bool gather_render_list(World& world, float aspect, RenderList& out);

}  // namespace engine
