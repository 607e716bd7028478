/*
 * Holds one level's data and judges whether its lists are long enough for the objective chain. In
 * play, GameManager reads the lists directly; data_problems and data_warnings work on the fields
 * alone and need no running level. The sizes they demand mirror the indices GameManager reads, so
 * a change to the chain there needs the same change here.
 */
#include "game/gameplay/level_stats.h"

#include "engine/scene/world.h"
#include "game/core/saved.h"
#include "game/core/saved_keys.h"
#include "game/gameplay/game_manager.h"
#include "game/gameplay/level_data.h"

namespace game {

void LevelStats::on_create() {
  world().set_time_scale(1.0);
  claim_single_instance(instance);
}

void LevelStats::on_first_frame() {
  // Only the main flow's manager picks a vehicle; template levels share this component and must not read the
  // main flow's keys.
  if (GameManager* manager = GameManager::instance.get()) {
    VehicleNumber = saved::get(world(), keys::kVehicleNumber);
    // Resolved with the same look-up as GameManager's, so both fall back to the first vehicle for
    // a bad number.
    VehicleToDrive = numbered_child(world(), manager->ConfiguredVehicles.get(), VehicleNumber, "vehicle");
  }
}

std::vector<std::string> LevelStats::data_problems() const {
  std::vector<std::string> problems;
  const std::size_t k = objectives.size();
  // Reports only lists that are too short; extra entries are accepted.
  auto need = [&](const char* list, std::size_t have, std::size_t want, const char* why) {
    if (have < want)
      problems.push_back(std::string(list) + " has " + std::to_string(have) + " entries, needs " +
                         std::to_string(want) + " (" + why + ")");
  };
  if (k == 0) problems.push_back("objectives is empty (a level needs at least one objective)");
  need("spawnPoints", spawnPoints.size(), 1, "the vehicle's start");
  need("scenesTime", scenesTime.size(), animScene.size(), "one per animScene");
  // Objective n reads element n - 1 and the last one uses the end cut-scene instead: 4 objectives
  // need 3 entries in each list. One objective needs none.
  if (!CutScenes.empty() && k > 1) {
    need("CutScenes", CutScenes.size(), k - 1, "one per objective but the last");
    need("CutScenesTime", CutScenesTime.size(), k - 1, "one per objective but the last");
    need("inLevelsObjectives", inLevelsObjectives.size(), k - 1, "one per objective but the last");
  }
  if (!CutScenes.empty()) {  // the chain without cut-scenes completes directly
    need("EndLevelCutScenes", EndLevelCutScenes.size(), 1, "after the last objective");
    need("EndLevelCutScenesTime", EndLevelCutScenesTime.size(), 1, "after the last objective");
  }
  return problems;
}

// A single objective without cut-scenes is not reported, as there is no step between objectives to
// go unannounced.
std::vector<std::string> LevelStats::data_warnings() const {
  std::vector<std::string> warnings;
  if (objectives.size() > 1 && CutScenes.empty())
    warnings.push_back("has " + std::to_string(objectives.size()) +
                       " objectives and no CutScenes: the chain moves on at each parking with no cut-scene, "
                       "no objective dialog and no instruction");
  return warnings;
}

}  // namespace game
