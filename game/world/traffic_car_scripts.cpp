/*
 * Halts and restarts a traffic car as obstacles enter and leave its sensor. Both handlers filter
 * through counts, update the run's counters if there are any, then act on the PathMover of the
 * parent object. They also set the static switch AutoRotateScrippt, which is shared by the whole
 * game.
 */
#include "game/world/traffic_car_scripts.h"

#include "engine/scene/world.h"
#include "game/world/auto_rotate.h"
#include "game/world/world_counters.h"
#include "game/world/world_parts.h"
#include "packages/waypoint/path_mover.h"

namespace game {

// The parent test looks one level up, so a collider deeper inside a tagged vehicle needs a tag of
// its own.
bool TrafficCarScripts::qualifies(const engine::SceneObject& other) {
  return other.has_tag("Traffic") || other.has_tag("Player") || other.has_tag("TrafficVehicle") ||
         parent_has_tag(other, "TrafficVehicle") || other.has_tag("VehiclePlayer") ||
         other.has_tag("ThirdPersonPlayer");
}

// Null when the sensor has no parent or the parent no PathMover; both handlers then still update
// the counters and the switch.
pkg::PathMover* TrafficCarScripts::mover() const {
  engine::SceneObject* car = object().parent();
  return car ? car->find_component<pkg::PathMover>() : nullptr;
}

bool TrafficCarScripts::counts(const engine::SceneObject& other) const {
  // The car's own body can touch its sensor; a car is never an obstacle to itself.
  if (const engine::SceneObject* car = object().parent(); car && is_within(other, *car)) return false;
  return qualifies(other);
}

void TrafficCarScripts::on_sensor_enter(engine::SceneObject& other) {
  if (!counts(other)) return;
  if (WorldCounters* counted = world_counters(world())) {
    // Whatever passes qualifies is player or traffic to mover_of, so the else branch means the
    // player.
    if (mover_of(other) == Mover::traffic)
      ++counted->traffic_halts_by_traffic;
    else
      ++counted->traffic_halts_by_player;
  }
  if (pkg::PathMover* m = mover()) {
    m->pause();  // also drops a pending delayed resume
    m->set_enabled(false);
  }
  AutoRotate::AutoRotateScrippt = false;
}

void TrafficCarScripts::on_sensor_exit(engine::SceneObject& other) {
  if (!counts(other)) return;
  if (WorldCounters* counted = world_counters(world())) ++counted->traffic_resumes;
  if (pkg::PathMover* m = mover()) {
    m->resume(kResumeDelay);
    m->set_enabled(true);
  }
  AutoRotate::AutoRotateScrippt = true;
}

}  // namespace game
