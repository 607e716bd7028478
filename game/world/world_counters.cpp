/*
 * Sorts who caused an event into player, traffic or other, and turns the run's counters into JSON.
 * The behaviours fetch the counters through world_counters and raise them; world_report reads the
 * same service and adds head counts taken from the scene at the moment of the call.
 */
#include "game/world/world_counters.h"

#include <nlohmann/json.hpp>

#include "engine/scene/components_of.h"
#include "engine/scene/world.h"
#include "game/world/civilian_behaviour_script.h"
#include "game/world/traffic_car_scripts.h"
#include "game/world/world_parts.h"

namespace game {

// Player tags are tested first, so an object tagged "Player" under a parent tagged
// "TrafficVehicle" counts as player.
Mover mover_of(const engine::SceneObject& other) {
  if (other.has_tag("VehiclePlayer") || other.has_tag("ThirdPersonPlayer") || other.has_tag("Player"))
    return Mover::player;
  if (other.has_tag("Traffic") || other.has_tag("TrafficVehicle") || parent_has_tag(other, "TrafficVehicle"))
    return Mover::traffic;
  return Mover::other;
}

WorldCounters* world_counters(engine::World& world) { return world.service<WorldCounters>(); }

namespace {
// Counts components, not objects: two of type T on one active object add 2.
template <class T>
int active_count(const engine::World& world) {
  int n = 0;
  for (T* c : engine::components_of<T>(world))
    if (c->object().active_in_tree()) ++n;
  return n;
}
}  // namespace

nlohmann::json world_report(const engine::World& world) {
  nlohmann::json r = nlohmann::json::object();
  // Without the service these keys are absent, not zero, so a reader can tell an uncounted run
  // from an uneventful one.
  if (const WorldCounters* c = world.service<WorldCounters>()) {
    r["traffic_halts_by_player"] = c->traffic_halts_by_player;
    r["traffic_halts_by_traffic"] = c->traffic_halts_by_traffic;
    r["traffic_resumes"] = c->traffic_resumes;
    r["gate_openings_by_player"] = c->gate_openings_by_player;
    r["gate_openings_by_traffic"] = c->gate_openings_by_traffic;
    r["door_openings_by_player"] = c->door_openings_by_player;
    r["door_openings_by_traffic"] = c->door_openings_by_traffic;
    r["civilians_slowed"] = c->civilians_slowed;
    r["civilian_hits"] = c->civilian_hits;
    r["civilians_downed"] = c->civilians_downed;
    r["contacts_while_down"] = c->contacts_while_down;
    r["punch_reactions"] = c->punch_reactions;
  }
  // These two are written even when nobody counts.
  r["live_shoppers"] = active_count<CivilianBehaviourScript>(world);
  r["live_vans"] = active_count<TrafficCarScripts>(world);
  return r;
}

}  // namespace game
