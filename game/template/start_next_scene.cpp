#include "game/template/start_next_scene.h"

#include "engine/scene/world.h"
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
  start_sequence(PlayScene());
}

engine::Sequence StartNextScene::PlayScene() {
  co_await engine::seconds(mPlaySceneInSeconds);
  world().load_scene(mNextScene);
}

}  // namespace game
