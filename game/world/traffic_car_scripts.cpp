#include "game/world/traffic_car_scripts.h"

#include "game/world/auto_rotate.h"
#include "game/world/world_parts.h"
#include "packages/waypoint/path_mover.h"

namespace game {

bool TrafficCarScripts::qualifies(const engine::GameObject& other) {
  return other.compare_tag("Traffic") || other.compare_tag("Player") || other.compare_tag("TrafficVehicle") ||
         parent_has_tag(other, "TrafficVehicle") || other.compare_tag("VehiclePlayer") ||
         other.compare_tag("ThirdPersonPlayer");
}

pkg::PathMover* TrafficCarScripts::mover() const {
  engine::GameObject* car = object().parent();
  return car ? car->get_component<pkg::PathMover>() : nullptr;
}

bool TrafficCarScripts::counts(const engine::GameObject& other) const {
  // The car's own body can touch its sensor; a car is never an obstacle to itself.
  if (const engine::GameObject* car = object().parent(); car && is_within(other, *car)) return false;
  return qualifies(other);
}

void TrafficCarScripts::on_trigger_enter(engine::GameObject& other) {
  if (!counts(other)) return;
  if (pkg::PathMover* m = mover()) {
    m->Pause();  // also drops a pending delayed resume
    m->SetEnabled(false);
  }
  AutoRotate::AutoRotateScrippt = false;
}

void TrafficCarScripts::on_trigger_exit(engine::GameObject& other) {
  if (!counts(other)) return;
  if (pkg::PathMover* m = mover()) {
    m->Resume(kResumeDelay);
    m->SetEnabled(true);
  }
  AutoRotate::AutoRotateScrippt = true;
}

}  // namespace game
