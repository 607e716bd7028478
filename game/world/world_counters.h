#pragma once
// WorldCounters: what the mall's world did during a run (traffic halts and resumes, gate and door openings,
// civilian reactions), for the run report and for tests that play whole levels. The runtime lends one to the
// World as a service; a World without one counts nothing.
#include <nlohmann/json_fwd.hpp>

namespace engine {
class SceneObject;
class World;
}  // namespace engine

namespace game {

struct WorldCounters {
  int traffic_halts_by_player = 0;   // a car halted for the player's vehicle or the player on foot
  int traffic_halts_by_traffic = 0;  // a car halted for another traffic car
  int traffic_resumes = 0;           // a car was sent on after its obstacle left
  int gate_openings_by_player = 0;
  int gate_openings_by_traffic = 0;
  int door_openings_by_player = 0;
  int door_openings_by_traffic = 0;
  int civilians_slowed = 0;     // a civilian slowed for the player nearby
  int civilian_hits = 0;        // hits counted on the GameManager
  int civilians_downed = 0;     // falls: a hit on a civilian that was standing
  int contacts_while_down = 0;  // contacts with a civilian that was already down (not counted again)
  int punch_reactions = 0;
};

// Who set a reaction off: the player (vehicle or on foot), traffic, or something else.
enum class Mover { player, traffic, other };
Mover mover_of(const engine::SceneObject& other);

// The World's counters, or nullptr when nobody counts.
WorldCounters* world_counters(engine::World& world);

// The report's `world` section: the counters and the live shoppers and vans of the scene now.
nlohmann::json world_report(const engine::World& world);

}  // namespace game
