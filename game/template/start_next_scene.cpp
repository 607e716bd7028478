#include "game/template/start_next_scene.h"

#include "engine/scene/world.h"
#include "engine/ui/text.h"
#include "game/ads/progression_events.h"
#include "game/ads/tov_game_manager.h"
#include "packages/analytics/analytics.h"

namespace game {

void StartNextScene::on_first_frame() {
  // The template flow has no consent screen; its splash is where analytics starts, once per run however
  // often a splash shows.
  if (auto* analytics = world().service<pkg::Analytics>()) {
    if (!analytics->initialized()) analytics->initialize();
  }
  Tov_GameManager::Instance().GameAnalyticeEventStart(progression::splash().name);
  started_ = world().clock().time;
  start_sequence(PlayScene());
}

void StartNextScene::on_frame() {
  if (left_ || skip_after < 0.0f || world().clock().time - started_ < skip_after) return;
  if (!hinted_ && skip_hint) skip_hint->set_text("Press any key to skip");
  hinted_ = true;
  // Keys held since before the wait was up count only when pressed again.
  if (world().input().any_pressed()) leave();
}

engine::Sequence StartNextScene::PlayScene() {
  co_await engine::seconds(mPlaySceneInSeconds);
  leave();
}

void StartNextScene::leave() {
  if (left_) return;
  left_ = true;
  world().load_scene(mNextScene);
}

}  // namespace game
