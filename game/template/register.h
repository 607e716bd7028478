#pragma once
namespace engine {
class ComponentRegistry;
}

namespace game {

// The template flow: GameManagerScript, UIManagerScript, StartNextScene, MainMenu, LevelSelection and the
// level pieces PlayerZoneScript and VehicleSpawnScript, with their scene fields and button operations.
void register_template_components(engine::ComponentRegistry& registry);

}  // namespace game
