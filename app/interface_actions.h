#pragma once
#include <nlohmann/json.hpp>
#include <string>

namespace engine {
class World;
}

namespace app {
// Presses an interface button by its object path, as a player's tap would. False when there is no such
// active, interactive button.
bool press_button_by_path(engine::World& world, const std::string& path);
// What the player would see of the interface: every drawn element of the active canvases, in draw order, with
// its object path, kind ("text" or "image"), text, whether its control is interactive, and fill or value.
nlohmann::json interface_report(const engine::World& world);
}  // namespace app
