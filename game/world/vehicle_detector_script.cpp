#include "game/world/vehicle_detector_script.h"

#include "engine/anim/animator.h"
#include "engine/physics/rigid_body.h"
#include "game/world/world_parts.h"

namespace game {

void VehicleDetectorScript::on_sensor_enter(engine::SceneObject& other) {
  if (!other.has_tag("VehiclePlayer")) return;
  // A vehicle collider without a body is not at rest at a parking point: it does not count as kinematic.
  engine::RigidBody* body = body_of(other);
  if (!body || !body->is_kinematic()) return;
  set_root_trigger("IdleToWalk");
  start_sequence(FromWalkToIdle());
}

engine::Sequence VehicleDetectorScript::FromWalkToIdle() {
  co_await engine::real_seconds(timeToStopInIdle);
  set_root_trigger("WalkToIdle");
}

void VehicleDetectorScript::set_root_trigger(const char* trigger) {
  if (engine::SceneObject* root = root_of(*this))
    if (auto* animator = root->find_component<engine::Animator>()) animator->fire(trigger);
}

}  // namespace game
