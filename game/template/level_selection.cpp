/*
 * Opens the buttons that the saved progress allows and turns a press into a background scene load.
 * SelectLevel and BackToMenu both go through Loading, which keeps the load's handle in
 * asyncLevelLoad; the physics step reads that handle to move the bar.
 */
#include "game/template/level_selection.h"

#include "engine/audio/sound_emitter.h"
#include "engine/scene/world.h"
#include "engine/ui/button.h"
#include "engine/ui/ui_image.h"
#include "game/ads/progression_events.h"
#include "game/ads/tov_game_manager.h"
#include "game/core/saved.h"
#include "game/core/saved_keys.h"
#include "game/core/scene_names.h"
#include "game/template/template_screens.h"

namespace game {

void LevelSelection::on_first_frame() {
  myAudio = find_component<engine::SoundEmitter>();
  unlocklevels = saved::get(world(), keys::kUnlockedLevels);
  if (unlocklevels < 0) {
    // A damaged store must not lock the player out of the first level.
    world().log("UnlockedLevels " + std::to_string(unlocklevels) + " is below 0: the first level stays open");
    unlocklevels = 0;
  }
  // The saved value is an index, so the bound is inclusive: 2 opens entries 0, 1 and 2. The size
  // check ends the loop when the value runs past the list.
  for (std::size_t i = 0; i <= static_cast<std::size_t>(unlocklevels) && i < levelBtns.size(); ++i)
    if (levelBtns[i])
      if (auto* button = levelBtns[i]->find_component<engine::Button>()) button->interactive = true;
  Tov_GameManager::Instance().GameAnalyticeEventStart(progression::level_selection().name);
  Tov_GameManager::Instance().showInterstitial(kMenuPlacement);
  template_flow::keep_screen_awake(world());
}

void LevelSelection::on_physics_step() {
  template_flow::show_load_progress(world(), asyncLevelLoad, LoadingFiller.get(), true);
}

void LevelSelection::SelectLevel(int levelNo) {
  PlayClickSound();
  // Button 3 saves 2. The index is stored before the load starts, because the gameplay scene picks
  // its level from it.
  saved::set(world(), keys::kCurrentLevel, levelNo - 1);
  start_sequence(Loading(std::string(scenes::kGamePlay)));
}

void LevelSelection::BackToMenu() {
  PlayClickSound();
  start_sequence(Loading(std::string(scenes::kMainMenu)));
}

void LevelSelection::PlayClickSound() {
  if (myAudio) myAudio->play();
}

engine::Sequence LevelSelection::Loading(std::string LevelName) {
  if (LoadingDailog) LoadingDailog->set_active(true);
  // The handle goes into the member so that on_physics_step can follow the load.
  asyncLevelLoad = world().load_scene_in_background(LevelName);
  while (template_flow::load_running(asyncLevelLoad)) co_await engine::next_frame();
}

}  // namespace game
