/*
 * Reports the menu, requests its adverts and starts the load of the level selection when play is
 * pressed. PlayButton runs Loading, which stores the handle that the physics step polls to move
 * the bar. The other two buttons click and pass their request to Tov_GameManager.
 */
#include "game/template/main_menu.h"

#include "engine/audio/sound_emitter.h"
#include "engine/scene/world.h"
#include "engine/ui/ui_image.h"
#include "game/ads/progression_events.h"
#include "game/ads/tov_game_manager.h"
#include "game/core/scene_names.h"
#include "game/template/template_screens.h"

namespace game {

void MainMenu::on_first_frame() {
  myAudio = find_component<engine::SoundEmitter>();
  Tov_GameManager& facade = Tov_GameManager::Instance();
  facade.GameAnalyticeEventStart(progression::main_menu().name);
  facade.showInterstitial(kMenuPlacement);
  facade.showBanner(kMenuPlacement);
  template_flow::keep_screen_awake(world());
}

void MainMenu::on_physics_step() {
  // The menu shows the engine's progress as it comes; the level selection clamps it.
  template_flow::show_load_progress(world(), asyncLevelLoad, LoadingFiller.get(), false);
}

void MainMenu::PlayButton() {
  PlayClickSound();
  if (LoadingDailog) LoadingDailog->set_active(true);
  // The banner requested on the first frame is taken down only on a phone; on other platforms no
  // hide call is made.
  if (template_flow::on_handheld(world())) Tov_GameManager::Instance().HideBanner();
  start_sequence(Loading(std::string(scenes::kLevelSelection)));
}

void MainMenu::MoreGamesButton() {
  PlayClickSound();
  Tov_GameManager::Instance().showMoreFunURL();
}

void MainMenu::RateUsButton() {
  PlayClickSound();
  Tov_GameManager::Instance().showRateUsURL();
}

void MainMenu::PlayClickSound() {
  // Without an emitter on the menu's object the click is silent and the button still does its
  // work.
  if (myAudio) myAudio->play();
}

engine::Sequence MainMenu::Loading(std::string LevelName) {
  asyncLevelLoad = world().load_scene_in_background(LevelName);
  while (template_flow::load_running(asyncLevelLoad)) co_await engine::next_frame();
}

}  // namespace game
