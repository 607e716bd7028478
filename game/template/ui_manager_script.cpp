/*
 * Runs the dialogs of the gameplay scene together with the game clock and the muting behind them.
 * Pause and a shown result both mute stopAudios and set the time scale to 0, and Resume undoes
 * this only while no result is up. A result arrives through GameOverUI, which waits and then calls
 * show_result, where gameOverOnce lets one outcome through. Restart, Menu and NextLevel leave
 * through Loading.
 */
#include "game/template/ui_manager_script.h"

#include "engine/audio/sound_emitter.h"
#include "engine/scene/world.h"
#include "game/ads/progression_events.h"
#include "game/ads/tov_game_manager.h"
#include "game/core/saved.h"
#include "game/core/saved_keys.h"
#include "game/core/scene_names.h"
#include "game/template/game_manager_script.h"
#include "game/template/template_screens.h"

namespace game {

void UIManagerScript::on_create() {
  // Restart and NextLevel may leave with the clock at 0 and do not reset it themselves; the new
  // scene's manager starts it again here.
  world().set_time_scale(1.0);
  instance = engine::Ref<UIManagerScript>(this);
}

void UIManagerScript::Pause() {
  set_active(PauseDialouge, true);
  StopAllAudios();
  world().set_time_scale(0.0);
  if (template_flow::on_handheld(world())) Tov_GameManager::Instance().showInterstitial(kPausePlacement);
}

void UIManagerScript::Resume() {
  set_active(PauseDialouge, false);
  // Behind a result dialog the level has ended: its clock and sounds stay stopped.
  if (result_shown()) return;
  world().set_time_scale(1.0);
  ResumeAllAudios();
}

void UIManagerScript::Restart() { start_sequence(Loading(std::string(scenes::kGamePlay))); }

void UIManagerScript::Menu() {
  // The template menus have no behaviour that restarts the clock, and their loading bars and the staged
  // advert loading run on game time.
  world().set_time_scale(1.0);
  start_sequence(Loading(std::string(scenes::kMainMenu)));
}

void UIManagerScript::NextLevel() {
  // Saved before the load begins, so the reloaded gameplay scene finds the new index: after level
  // index 2 it reads 3.
  saved::set(world(), keys::kCurrentLevel, saved::get(world(), keys::kCurrentLevel) + 1);
  start_sequence(Loading(std::string(scenes::kGamePlay)));
}

void UIManagerScript::DisableAllControls() {
  for (auto& control : Controls) set_active(control, false);
}

engine::Sequence UIManagerScript::GameOverUI(bool result, float delayTime) {
  // The sequence gets a Ref and not `this`, because it runs on the caller's object and can outlast
  // this component.
  return game_over(engine::Ref<UIManagerScript>(this), result, delayTime);
}

engine::Sequence UIManagerScript::game_over(engine::Ref<UIManagerScript> self, bool result, float delayTime) {
  co_await engine::seconds(delayTime);
  // The interface may have gone with its scene while the level's sequence waited.
  if (UIManagerScript* ui = self.get()) ui->show_result(result);
}

void UIManagerScript::show_result(bool result) {
  if (!gameOverOnce) return;  // another result was shown first
  gameOverOnce = false;
  GameManagerScript* manager = GameManagerScript::instance.get();
  // With no level manager left, the saved index stands in for its level number and the result has
  // no sound.
  const int levelNo = manager ? manager->levelNo : saved::get(world(), keys::kCurrentLevel);
  engine::SoundEmitter* sound = manager ? manager->myAudio.get() : nullptr;
  pkg::ProgressionEvent event;
  int placement = 0;
  if (result) {
    if (sound) sound->play_once(winAud);
    set_active(WinDialouge, true);
    // The last level has no successor, so its win hides the next button and unlocks nothing.
    if (saved::get(world(), keys::kCurrentLevel) == kLastTemplateLevelIndex)
      set_active(Next, false);
    else
      UnlockLevel();
    event = progression::level_won(levelNo);
    placement = kWonPlacement;
  } else {
    if (sound) sound->play_once(loseAud);
    set_active(LoseDialouge, true);
    event = progression::level_lost(levelNo);
    placement = kLostPlacement;
  }
  Tov_GameManager::Instance().GameAnalyticeEventStart(event.name);
  Tov_GameManager::Instance().showInterstitial(placement);
  StopAllAudios();
  world().set_time_scale(0.0);
}

void UIManagerScript::UnlockLevel() {
  const int unlocked = saved::get(world(), keys::kUnlockedLevels);
  // Only a win on the newest open level moves the mark: with 3 saved, winning index 3 stores 4,
  // while replaying index 1 changes nothing.
  if (saved::get(world(), keys::kCurrentLevel) == unlocked)
    saved::set(world(), keys::kUnlockedLevels, unlocked + 1);
}

engine::Sequence UIManagerScript::Loading(std::string sceneName) {
  set_active(LoadingDialouge, true);
  // The wait below goes by frames and not by engine::seconds, since after a pause or a result game
  // time stands still and a timed wait would not end.
  asyncOperation = world().load_scene_in_background(sceneName);
  while (template_flow::load_running(asyncOperation)) co_await engine::next_frame();
}

void UIManagerScript::StopAllAudios() {
  for (auto& source : stopAudios)
    if (source) source->set_mute(true);
}

void UIManagerScript::ResumeAllAudios() {
  for (auto& source : stopAudios)
    if (source) source->set_mute(false);
}

}  // namespace game
