#include "game/gameplay/level_population.h"

#include "game/core/saved.h"
#include "game/core/saved_keys.h"
#include "game/gameplay/level_stats.h"

namespace game {

void install_level_population_filter(engine::World& world) {
  world.set_build_filter([&world](const engine::SceneObject& parent, std::string_view name) {
    if (name != "Crowd" && name != "Traffic") return true;
    const engine::SceneObject* levels = parent.parent();
    if (!levels || !parent.find_component<LevelStats>()) return true;
    // The level being built is the last child of its container so far.
    const std::size_t index = levels->child_count() - 1;
    if (levels->child(index) != &parent) return true;
    return index == 0 || static_cast<int>(index) + 1 == saved::get(world, keys::kLevelNumber);
  });
}

}  // namespace game
