/*
 * Plays one level from the saved level number to its result. on_create reads the saved numbers;
 * on_first_frame hides the HUD panels and calls SetLevelData, which switches on the level, its
 * first objective and the vehicle, then starts the LevelAnims intro, which starts Typer. Closing
 * the mission dialog starts the countdown. From then on objectiveCount drives the chain: a step
 * advances it and switches on the next objective, at once or after a cut-scene, until the count
 * reaches the size of levelObj and UIManager shows the result. The level object can go while a
 * sequence waits, so levelStats is tested again before later use.
 */
#include "game/gameplay/game_manager.h"

#include "engine/audio/sound_emitter.h"
#include "engine/physics/rigid_body.h"
#include "engine/scene/world.h"
#include "engine/ui/text.h"
#include "engine/ui/ui_image.h"
#include "game/ads/ads_manager.h"
#include "game/core/saved.h"
#include "game/core/saved_keys.h"
#include "game/gameplay/level_data.h"
#include "game/gameplay/level_stats.h"
#include "game/gameplay/passenger_script.h"
#include "game/gameplay/timer.h"
#include "game/gameplay/ui_helpers.h"
#include "game/gameplay/ui_manager.h"
#include "packages/navmarker/navigation_marker.h"
#include "packages/vehicle/vehicle_camera.h"
#include "packages/vehicle/vehicle_controller.h"

namespace game {

void GameManager::on_create() {
  // Time stands still under the pause and result dialogs; the intro's waits are in game seconds
  // and need it running again.
  world().set_time_scale(1.0);
  // A manager that cannot claim the instance stops here, before it reads any saved number.
  if (!claim_single_instance(instance)) return;
  civilianDeathCount = 0;
  civilianHitCount = 0;
  objectiveCount = 0;
  levelNumber = saved::get(world(), keys::kLevelNumber);
  currentLevel = levelNumber;
  VehicleNumber = saved::get(world(), keys::kVehicleNumber);
  unlockLevels = saved::get(world(), keys::kUnlockLevels);
}

void GameManager::on_first_frame() {
  if (AdsManager::Instance)
    AdsManager::Instance->ShowBanner();
  else
    world().log("no AdsManager: no banner requested");
  myAudio = find_component<engine::SoundEmitter>();
  timerRef = find_component<Timer>();
  GameEconomy = saved::get(world(), keys::kGameEconomy);
  UIManager* ui = UIManager::instance.get();
  if (ui && ui->GameEconomyText) ui->GameEconomyText->set_text(std::to_string(GameEconomy));
  if (ui) {
    // Both panels stay hidden through the intro; LevelAnims shows them again.
    set_active(ui->GeneralUI, false);
    set_active(ui->VehicleControls, false);
  }
  // Has to come after the hiding above: with no intro scenes LevelAnims shows both panels without
  // waiting first.
  SetLevelData();
}

void GameManager::SetLevelData() {
  world().log(std::to_string(levelNumber));
  levelNo = saved::get(world(), keys::kLevelNumber);
  engine::SceneObject* level = numbered_child(world(), Levels.get(), levelNo, "level");
  // Null only when Levels is missing or empty; a number out of range has already become the first
  // child.
  if (!level) return;
  // A saved number that names no level plays the first one; the result, its analytics event and the unlock
  // are then those of the level being played.
  if (Levels && (levelNo < 1 || levelNo > static_cast<int>(Levels->child_count())))
    levelNo = levelNumber = currentLevel = 1;
  level->set_active(true);
  activeLevel = level;
  levelStats = level->find_component<LevelStats>();
  // Without a LevelStats the level stays active, but no objective, vehicle or intro follows and
  // the HUD panels stay hidden.
  if (!levelStats) {
    world().log("level object " + level->path() + " carries no LevelStats");
    return;
  }
  // A copy of the list, so the objective look-ups do not go through levelStats.
  levelObj = levelStats->objectives;
  activate_objective(objectiveCount);

  if (engine::SceneObject* vehicle =
          numbered_child(world(), ConfiguredVehicles.get(), VehicleNumber, "vehicle")) {
    vehicle->set_active(true);
    VehicleToDrive = vehicle;
    // With no spawn point the vehicle keeps the pose it has in the scene.
    if (auto spawn = level_entry(world(), levelStats->spawnPoints, 0, "spawnPoints")) {
      vehicle->set_position(spawn->position());
      vehicle->set_rotation(spawn->rotation());
    }
    if (VehicleCamera)
      if (auto* camera = VehicleCamera->find_component<pkg::VehicleCamera>())
        camera->set_target(vehicle->find_component<pkg::VehicleController>());
  }
  // levelStats is known to be set here, which LevelAnims relies on when it dereferences it
  // unchecked.
  start_sequence(LevelAnims());
}

engine::Sequence GameManager::LevelAnims() {
  LevelStats& stats = *levelStats;
  // The level's first child is shown only while intro scenes play, and not touched when there are
  // none.
  engine::SceneObject* first_child =
      activeLevel && activeLevel->child_count() ? activeLevel->child(0) : nullptr;
  if (!stats.animScene.empty()) {
    if (first_child) first_child->set_active(true);
    for (std::size_t i = 0; i < stats.animScene.size(); ++i) {
      auto scene = stats.animScene[i];
      set_active(scene, true);
      // A scene with no time entry gets 0 seconds: two scenes with scenesTime {4} show the first
      // for 4 seconds and the second for no set time.
      co_await engine::seconds(level_entry(world(), stats.scenesTime, static_cast<int>(i), "scenesTime", 0.0f));
      // `stats` lives on the level object, which a scene could remove during the wait.
      if (!levelStats) co_return;
      set_active(scene, false);
    }
    if (first_child) first_child->set_active(false);
  }
  if (UIManager* ui = UIManager::instance.get()) {
    set_active(ui->VehicleControls, true);
    set_active(ui->GeneralUI, true);
  }
  // Typer takes its text by value, so the sequence owns a copy and goes on typing even if the
  // level object and its missionText go.
  start_sequence(Typer(stats.missionText));
  set_active(pauseButton, true);
  co_await engine::next_frame();
}

engine::Sequence GameManager::Typer(std::string instruction) {
  set_active(missionInstructionBox, true);
  co_await engine::seconds(0.04);
  for (char c : instruction) {
    // Tested for each character, since the text object can disappear during the wait between two
    // of them.
    if (!missionText) co_return;
    // The player may close the box before the text is done; the text still fills in, silently.
    auto* click = missionText->object().find_component<engine::SoundEmitter>();
    if (click && missionText->object().active_in_tree()) click->play();
    missionText->append(std::string(1, c));
    // Shorter than any frame: the mission types one character a frame, at whatever rate the game runs.
    co_await engine::seconds(0.0001);
  }
}

// Closing the mission dialog is what starts the level's clock, so reading time is not counted.
void GameManager::DeactiveMissionDialog() {
  set_active(missionInstructionBox, false);
  StartLevel();
}

void GameManager::StartLevel() {
  // Without a LevelStats the timer starts with whatever targetTime already holds.
  if (levelStats) targetTime = levelStats->time;
  StartTimer();
}

void GameManager::StartTimer() {
  if (timerRef) timerRef->StartTimer(targetTime);
}

// Moves the chain on after a completed parking, in one of three ways. Without CutScenes the next
// objective, or the result, comes at once. With them, an objective that is not the last plays its
// cut-scene and leaves the rest to UpdateObjectiveAfterAnim; the last plays the end cut-scene and
// leaves the result to OnCompleteTrue.
void GameManager::UpdateObjectiveWithAnim() {
  UIManager* ui = UIManager::instance.get();
  bool was_running = false;
  if (ui && ui->timerRef)
    if (auto* timer = ui->timerRef->find_component<Timer>()) {
      // Noted before the stop, so that release_after_parking resumes only a countdown that was
      // running.
      was_running = !timer->stop;
      timer->stop = true;
    }
  // n counts finished objectives, so the one just finished has index n - 1 and the next has index
  // n. With three objectives the first call gives n = 1, switching off 0 and moving to 1; the
  // third gives n = 3, which ends the level.
  int n = ++objectiveCount;
  world().log("objectiveCount = " + std::to_string(n));
  if (!levelStats) return;
  const int count = static_cast<int>(levelObj.size());
  // The test is for an empty list, not a short one: a list lacking this entry still takes the
  // cut-scene path, with nothing to show.
  if (levelStats->CutScenes.empty()) {
    deactivate_objective(n - 1);
    if (n < count) {
      release_after_parking(was_running);
      activate_objective(n);
    } else {
      gameOver = true;
      complete_level();
    }
    return;
  }
  if (n < count) {
    deactivate_objective(n - 1);
    // Remembered so that UpdateObjectiveAfterAnim switches off this same object when the wait
    // ends.
    playingCutScene_ = level_entry(world(), levelStats->CutScenes, n - 1, "CutScenes");
    set_active(playingCutScene_, true);
    if (ui) {
      set_active(ui->GeneralUI, false);
      set_active(ui->VehicleControls, false);
    }
    start_sequence(UpdateObjectiveAfterAnim());
    return;
  }
  gameOver = true;
  if (ui) {
    set_active(ui->VehicleControls, false);
    set_active(ui->GeneralUI, false);
  }
  set_active(level_entry(world(), levelStats->EndLevelCutScenes, 0, "EndLevelCutScenes"), true);
  world().log("EndLevelCutSceneTrue");
  start_sequence(OnCompleteTrue());
}

engine::Sequence GameManager::UpdateObjectiveAfterAnim() {
  LevelStats& stats = *levelStats;
  // Real seconds, so the wait does not depend on the game's time scale. A missing entry means no
  // waiting time.
  co_await engine::real_seconds(level_entry(world(), stats.CutScenesTime, objectiveCount - 1, "CutScenesTime", 0.0f));
  if (!levelStats) co_return;  // the level object went during the cut-scene; `stats` is gone with it
  // Read after the wait, so a count that moved on during the cut-scene is the one used below.
  const int n = objectiveCount;
  if (PassengerScript* passengers = PassengerScript::instance.get()) {
    // The figures appear after objectives 1 and 3 and go after 2 and 4. On level 11 the third test
    // overrides the second, so they stay visible after objective 2.
    if (n == 1 || n == 3) set_active(passengers->Passengers, true);
    if (n == 2 || n == 4) set_active(passengers->Passengers, false);
    if (levelNumber == 11 && n == 2) set_active(passengers->Passengers, true);
  }
  set_active(playingCutScene_, false);  // a missing entry was logged when the cut-scene began
  UIManager* ui = UIManager::instance.get();
  if (ui) {
    // The fill is emptied so that the next parking starts from zero.
    if (engine::UiImage* fill = first_child_fill(ui->ParkingBtn)) fill->set_fill(0.0f);
    set_active(ui->ParkingBtn, false);
  }
  set_kinematic(VehicleToDrive.get(), false);
  if (ui) {
    set_active(ui->ObjectiveDg, true);
    if (ui->ObjectiveDescText) ui->ObjectiveDescText->set_text("");
    set_active(ui->VehicleControls, true);
    set_active(ui->GeneralUI, true);
  }
  start_sequence(Typer(level_entry(world(), stats.inLevelsObjectives, n - 1, "inLevelsObjectives")));
  // Activated only now, so the next objective is not live while the cut-scene plays.
  if (n < static_cast<int>(levelObj.size())) {
    activate_objective(n);
  } else {
    gameOver = true;
    if (ui) {
      set_active(ui->VehicleControls, false);
      set_active(ui->GeneralUI, true);
    }
    if (ui) ui->OnComplete();
  }
}

engine::Sequence GameManager::OnCompleteTrue() {
  // The duration is read before the wait begins and levelStats is not used after it, so the result
  // still shows if the level object has gone.
  co_await engine::real_seconds(
      level_entry(world(), levelStats->EndLevelCutScenesTime, 0, "EndLevelCutScenesTime", 0.0f));
  world().log("OnCompleteCallAfterCutScene");
  if (UIManager* ui = UIManager::instance.get()) {
    set_active(ui->GeneralUI, true);
    set_active(ui->VehicleControls, false);
    ui->OnComplete();
  }
}

// The plain step: no cut-scene, and neither the countdown nor the parking button is touched. The
// old objective is switched off before the count advances, so the index here is objectiveCount
// itself.
void GameManager::UpdateObjective() {
  deactivate_objective(objectiveCount);
  ++objectiveCount;
  if (objectiveCount < static_cast<int>(levelObj.size())) {
    activate_objective(objectiveCount);
  } else {
    gameOver = true;
    complete_level();
  }
}

// Counts on LevelStats::objCount, separately from objectiveCount. Only level 1 reacts: the first
// call swaps objective 0 for 1 and shows the dialog, the second completes the level.
void GameManager::OnUpdateObjectiveCount() {
  LevelStats* stats = LevelStats::instance.get();
  if (!stats) return;
  ++stats->objCount;
  if (levelNumber != 1) return;
  UIManager* ui = UIManager::instance.get();
  if (stats->objCount == 2) {
    if (ui) ui->OnComplete();
  } else if (stats->objCount == 1) {
    deactivate_objective(0);
    if (auto point = level_entry(world(), stats->ParkingPoints, 0, "ParkingPoints")) {
      if (auto* marker = point->find_component<pkg::NavigationMarker>()) {
        marker->set_enabled(false);
        world().destroy(*marker);
      }
    }
    activate_objective(1);
    if (PassengerScript* passengers = PassengerScript::instance.get()) set_active(passengers->Passengers, true);
    // This is the reference LevelStats::on_first_frame filled in, not the manager's own
    // VehicleToDrive.
    set_kinematic(stats->VehicleToDrive.get(), false);
    if (ui) {
      set_active(ui->ObjectiveDg, true);
      if (ui->ObjectiveDescText)
        ui->ObjectiveDescText->set_text(level_entry(world(), stats->inLevelsObjectives, 0, "inLevelsObjectives"));
    }
  }
}

engine::SceneObject* GameManager::saved_vehicle() {
  // Reads the saved number afresh instead of VehicleNumber, so a change saved since on_create
  // counts.
  return numbered_child(world(), ConfiguredVehicles.get(), saved::get(world(), keys::kVehicleNumber),
                        "vehicle");
}

void GameManager::set_kinematic(engine::SceneObject* vehicle, bool kinematic) {
  if (!vehicle) return;
  if (auto* body = vehicle->find_component<engine::RigidBody>()) body->set_kinematic(kinematic);
}

void GameManager::activate_objective(int index) {
  // An index outside the list logs a line and leaves activeObjective empty.
  auto objective = level_entry(world(), levelObj, index, "objectives");
  set_active(objective, true);
  activeObjective = objective;
}

void GameManager::deactivate_objective(int index) { set_active(level_entry(world(), levelObj, index, "objectives"), false); }

void GameManager::release_after_parking(bool resume_countdown) {
  // The parking froze the cart and left the fill full, and no objective dialog comes to resume the
  // countdown: without this the cart stands still and the next point pays on its first step.
  if (UIManager* ui = UIManager::instance.get()) {
    if (engine::UiImage* fill = first_child_fill(ui->ParkingBtn)) fill->set_fill(0.0f);
    set_active(ui->ParkingBtn, false);
    if (resume_countdown && ui->timerRef)
      if (auto* timer = ui->timerRef->find_component<Timer>()) timer->stop = false;
  }
  set_kinematic(VehicleToDrive.get(), false);
}

void GameManager::complete_level() {
  if (UIManager* ui = UIManager::instance.get()) ui->OnComplete();
}

}  // namespace game
