#pragma once
// More walkers and traffic cars for the mall: copies of the scene's own civilians and cars, each placed on the
// route of the one it copies, so a crowd of any size walks where the level's own crowd walks.
#include <nlohmann/json.hpp>
#include <string>

#include "engine/base/error.h"

namespace engine {
class World;
}

namespace bench {

// How many of each the scene holds in the end, as a multiple of its own (1: the scene as it is).
struct PopulationScale {
  int civilians = 1;  // [Limit: >= 1]
  int cars = 1;       // [Limit: >= 1]
  // Above 0: an exact number of the walkers (cars) active in the loaded scene instead of a multiple. More
  // than are active: copies of the active walkers on a route or patrol (active cars), spread as evenly as
  // whole copies allow. Fewer: the active ones past that number are switched off, in scene order.
  int civilian_count = 0;
  int car_count = 0;
  bool multiple() const { return civilians > 1 || cars > 1 || civilian_count > 0 || car_count > 0; }
};

// Returns the expanded scene objects `objects` with (scale - 1) copies of every walker (an object with a
// NavAgent moved by an AgentMover path or a CiviliansPointScript patrol) and of every traffic car (an
// object with a PathMover) beside the original, under the same parent. Copies on a path are spread over the
// stretch between the original and the next original on that path; patrol copies start at the next patrol
// points. References inside a copy that named the original now name the copy. `loaded` holds the same scene
// as it was loaded, to read world positions of paths and points and which objects are active. Exact counts
// (PopulationScale::civilian_count, car_count) count standing walkers too. An error's place is the object
// path it is about.
// `switching_on`: the path of an object the game switches on once play starts (the level about to be
// played); walkers and cars below it count as active.
engine::Result<nlohmann::json> add_copies(const nlohmann::json& objects, const engine::World& loaded,
                                          PopulationScale scale, const std::string& switching_on = {});

}  // namespace bench
