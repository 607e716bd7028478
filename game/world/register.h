#pragma once
namespace engine {
class ComponentRegistry;
}

namespace game {

// The mall world's behaviours (civilians, walkers, traffic cars, gates and doors, scenery) with their scene
// fields and the operations buttons, animation events and delayed calls name.
void register_world_components(engine::ComponentRegistry& registry);

}  // namespace game
