/*
 * Builds a JSON array with one object per cart controller in the world, combining the scene
 * object's pose with the controller's readouts; without carts it is empty.
 */
#include "packages/vehicle/vehicle_report.h"

#include <cmath>

#include "engine/physics/rigid_body.h"
#include "engine/scene/world.h"
#include "packages/vehicle/vehicle_controller.h"

namespace pkg {

nlohmann::json vehicles_report(const engine::World& world) {
  nlohmann::json out = nlohmann::json::array();
  for (engine::Component* c : world.components()) {
    auto* vehicle = dynamic_cast<VehicleController*>(c);
    if (!vehicle) continue;
    const engine::SceneObject& o = vehicle->object();
    const glm::vec3 p = o.position();
    const glm::vec3 f = o.forward();
    const engine::RigidBody* body = vehicle->body();
    // Heading is 0 degrees along +z and 90 along +x; upright means up.y above about 0.996. A
    // kinematic body ends the controller's step early, so grounded keeps its last value.
    out.push_back({{"path", o.path()},
                   {"active", o.active_in_tree() && vehicle->enabled()},
                   {"position", {p.x, p.y, p.z}},
                   {"heading", glm::degrees(std::atan2(f.x, f.z))},
                   {"speed_kmh", vehicle->speed_kmh()},
                   {"grounded", vehicle->grounded()},
                   {"upright", o.up().y > std::cos(glm::radians(5.0f))},
                   {"kinematic", body && body->is_kinematic()}});
  }
  return out;
}

}  // namespace pkg
