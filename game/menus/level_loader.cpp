#include "game/menus/level_loader.h"

#include <algorithm>

#include "engine/scene/world.h"
#include "engine/ui/slider.h"
#include "engine/ui/ui_image.h"

namespace game {

void LevelLoader::on_first_frame() {
  world().set_time_scale(1.0);
  claim_single_instance(instance);
}

float LevelLoader::displayed_progress(float engine_progress) {
  return std::clamp(engine_progress / 0.9f, 0.0f, 1.0f);
}

engine::Sequence LevelLoader::LoadSceneAsynchronously(std::string sceneName) {
  std::shared_ptr<engine::BackgroundLoad> load = world().load_scene_in_background(sceneName);
  if (loadingScreen) loadingScreen->set_active(true);
  // A failed or superseded load never turns done; the engine logs it and the screen stays as it is.
  while (load && !load->done && !load->failed && !load->superseded) {
    const float progress = displayed_progress(load->progress);
    if (loaderSlider) loaderSlider->set_value(progress);
    if (fillerImage) fillerImage->set_fill(progress);
    co_await engine::next_frame();
  }
}

void LevelLoader::LoadLevel(std::string sceneName) { start_sequence(LoadSceneAsynchronously(std::move(sceneName))); }

}  // namespace game
