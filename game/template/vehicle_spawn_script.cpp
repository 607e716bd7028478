/*
 * Teleports the vehicle and then zeroes its body's velocities, if it has one, so that speed
 * carried over cannot push it off the new pose.
 */
#include "game/template/vehicle_spawn_script.h"

#include "engine/physics/rigid_body.h"

namespace game {

void VehicleSpawnScript::on_enable() {
  if (!vehicle) return;
  vehicle->set_position(object().position());
  vehicle->set_rotation(object().rotation());
  if (auto* body = vehicle->find_component<engine::RigidBody>()) {
    body->set_velocity(glm::vec3(0.0f));
    body->set_angular_velocity(glm::vec3(0.0f));
  }
}

}  // namespace game
