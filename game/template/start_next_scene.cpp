#include "game/template/start_next_scene.h"

#include "engine/scene/world.h"
#include "game/ads/progression_events.h"
#include "game/ads/tov_game_manager.h"

namespace game {

void StartNextScene::on_first_frame() {
  Tov_GameManager::Instance().GameAnalyticeEventStart(progression::splash().name);
  start_sequence(PlayScene());
}

engine::Sequence StartNextScene::PlayScene() {
  co_await engine::seconds(mPlaySceneInSeconds);
  world().load_scene(mNextScene);
}

}  // namespace game
