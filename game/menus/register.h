#pragma once
namespace engine {
class ComponentRegistry;
}

namespace game {
// The menu and interface behaviours: LevelLoader, AudioManager, AutoTyper, DialogueChangeScript,
// ButtonUpDownScript (and the menu screens, as they are added).
void register_menus_components(engine::ComponentRegistry& registry);
}  // namespace game
