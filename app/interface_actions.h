#pragma once
#include <string>

namespace engine {
class World;
}

namespace app {
// Presses an interface button by its object path, as a player's tap would. False when there is no such
// active, interactable button.
bool press_button_by_path(engine::World& world, const std::string& path);
}  // namespace app
