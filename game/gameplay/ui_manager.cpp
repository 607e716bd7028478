#include "game/gameplay/ui_manager.h"

#include <algorithm>

#include "engine/behaviour/registry.h"
#include "engine/scene/world.h"
#include "engine/ui/text.h"
#include "game/ads/ads_manager.h"
#include "game/ads/progression_events.h"
#include "game/core/saved.h"
#include "game/core/saved_keys.h"
#include "game/core/scene_names.h"
#include "game/gameplay/game_manager.h"
#include "game/gameplay/level_data.h"
#include "game/gameplay/timer.h"

namespace game {
namespace {

// The scene's loading screen: the first LevelLoader that is running (a duplicate removes itself on its first
// frame), or nullptr.
engine::Component* scene_loader(const engine::World& world) {
  for (engine::Component* c : world.components())
    if (c->type_name() == "LevelLoader" && c->alive() && c->active_and_enabled()) return c;
  return nullptr;
}

}  // namespace

void UIManager::on_create() {
  world().set_time_scale(1.0);
  claim_single_instance(instance);
}

bool UIManager::take_result(LevelResult result) {
  if (result_ != LevelResult::None) return false;
  result_ = result;
  // A result is the one dialog left on screen: the pause dialog (Give up) and the alert go under it, and
  // the parking button, which nothing hides once the last stop has paid or the time ran out inside one.
  set_active(PauseDg, false);
  set_active(AlertDg, false);
  set_active(ParkingBtn, false);
  return true;
}

void UIManager::interstitial() {
  if (AdsManager::Instance)
    AdsManager::Instance->ShowInterstitial();
  else
    world().log("no AdsManager: no interstitial requested");
}

void UIManager::OnComplete() {
  if (!take_result(LevelResult::Complete)) return;
  GameManager* manager = GameManager::instance.get();
  const int current = manager ? manager->currentLevel : 0;
  const int unlocked = manager ? manager->unlockLevels : 0;
  world().log("CL " + std::to_string(current) + " ULL " + std::to_string(unlocked));
  // The level being played: a saved number that names no level was replaced by the one played.
  const int played = manager ? manager->currentLevel : saved::get(world(), keys::kLevelNumber);
  if (current == unlocked && played <= kLastLevelToAdvance)
    saved::set(world(), keys::kUnlockLevels, saved::get(world(), keys::kUnlockLevels) + 1);
  if (played <= kLastLevelToAdvance) saved::set(world(), keys::kLevelNumber, played + 1);
  keep_best_time();
  set_active(CompleteDg, true);
  progression::send(world(), progression::on_level_complete(current));
  interstitial();
  world().set_time_scale(0.0);
}

void UIManager::keep_best_time() {
  GameManager* manager = GameManager::instance.get();
  const Timer* timer = manager ? manager->timerRef.get() : nullptr;
  // A level finished without its countdown ever running (a tester's shortcut) has no time to keep.
  if (!timer || !(timer->started_from() > 0.0f)) return;
  const int level = manager->currentLevel, cart = manager->VehicleNumber;
  if (!best::keeps_records(level, cart)) {
    world().log("no best time kept: level " + std::to_string(level) + " with cart " + std::to_string(cart) +
                " is not one of the game's");
    return;
  }
  const double limit = timer->started_from();
  best_record_ = best::keep_run(world(), level, cart, limit - std::max(timer->timeLeft, 0.0f), limit);
}

void UIManager::OnFail() {
  if (!take_result(LevelResult::Failed)) return;
  set_active(FailDg, true);
  GameManager* manager = GameManager::instance.get();
  progression::send(world(), progression::on_level_fail(manager ? manager->currentLevel : 0));
  interstitial();
  world().set_time_scale(0.0);
}

void UIManager::OnTimesUp() {
  if (!take_result(LevelResult::TimeUp)) return;
  set_active(TimesUpDg, true);
  world().set_time_scale(0.0);
  interstitial();
}

bool UIManager::can_pause() const {
  // The briefing is a dialog of its own, shown while the countdown is halted: no pause stacks on it.
  const bool briefing = ObjectiveDg && ObjectiveDg->active_in_tree();
  return result_ == LevelResult::None && !(PauseDg && PauseDg->active_flag()) && !briefing;
}

void UIManager::OnPause() {
  // Behind a result the level has ended; a second pause would only stack another advert.
  if (!can_pause()) return;
  set_active(PauseDg, true);
  interstitial();
  world().set_time_scale(0.0);
}

void UIManager::OnFocusLost() {
  // With the clock stopped (the settings opened from the pause dialog) nothing can run out meanwhile.
  if (!can_pause() || !GeneralUI || !GeneralUI->active_in_tree() || world().clock().time_scale <= 0.0) return;
  set_active(PauseDg, true);
  world().set_time_scale(0.0);
}

void UIManager::OnResume() {
  // Behind a result dialog the level has ended: the clock stays stopped.
  if (result_ == LevelResult::None) world().set_time_scale(1.0);
  set_active(PauseDg, false);
}

void UIManager::load_scene(std::string_view name) {
  interstitial();
  world().set_time_scale(1.0);
  // The scene's loading screen belongs to the menus, which build on this screen's classes: it is reached
  // by its operation, as a button reaches it.
  if (engine::Component* loader = scene_loader(world())) {
    engine::invoke_operation(*loader, "LoadLevel", std::string(name));
  } else {
    world().log("no LevelLoader in the scene: loading " + std::string(name) + " without a loading screen");
    world().load_scene_in_background(name);
  }
}

void UIManager::OnRestart() { load_scene(scenes::kGamePlay); }
void UIManager::OnNext() { load_scene(scenes::kGamePlay); }
void UIManager::OnHome() { load_scene(scenes::kMainMenu); }

void UIManager::OnOkButton() {
  if (timerRef)
    if (auto* timer = timerRef->find_component<Timer>()) timer->stop = false;
  if (ObjectiveDescText) ObjectiveDescText->set_text("");
  set_active(ObjectiveDg, false);
}

}  // namespace game
