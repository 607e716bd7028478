#pragma once
#include <glm/vec3.hpp>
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
// its object path, kind ("text" or "image"), rect ([x, y, w, h], interface units, y down), order (draw
// position), whether its control is interactive, and fill or value; texts also carry their text, color and
// backing ([r, g, b] in 0..1: the colour that reaches the eye and the colour behind it), and overflow (the
// text as the window lays it out does not fit its rectangle).
nlohmann::json interface_report(const engine::World& world);

// WCAG relative luminance of an sRGB colour and the contrast ratio of two colours (1 to 21).
double relative_luminance(glm::vec3 colour);
double contrast_ratio(glm::vec3 a, glm::vec3 b);
}  // namespace app
