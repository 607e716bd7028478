#pragma once
// What a headless run reports about the carts in the scene, for scenario checks and the autopilot's logs.
#include <nlohmann/json.hpp>

namespace engine {
class World;
}

namespace pkg {

// One entry per VehicleController, in creation order: {"path", "active" (in the hierarchy and enabled),
// "position": [x, y, z], "heading" (degrees clockwise from +Z seen from above, +X is 90), "speed_kmh",
// "grounded", "upright" (the cart's up axis within 5 degrees of vertical), "kinematic"}.
nlohmann::json vehicles_report(const engine::World& world);

}  // namespace pkg
