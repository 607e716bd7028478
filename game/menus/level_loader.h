#pragma once
// LevelLoader: changes scenes in the background behind a loading screen whose bar shows the engine's load
// progress / 0.9 (full once the loading itself is done). One per menu and gameplay scene.
#include <string>

#include "engine/scene/component.h"

namespace engine {
class Slider;
class UiImage;
}  // namespace engine

namespace game {

class LevelLoader : public engine::Component {
  MALLCART_COMPONENT(LevelLoader)
 public:
  static inline engine::Ref<LevelLoader> instance;

  engine::Ref<engine::SceneObject> loadingScreen;
  engine::Ref<engine::UiImage> fillerImage;  // optional
  engine::Ref<engine::Slider> loaderSlider;  // optional

  void on_first_frame() override;

  // The load sequence for `sceneName`, not yet started: the caller starts it on the loader.
  engine::Sequence LoadSceneAsynchronously(std::string sceneName);
  void LoadLevel(std::string sceneName);

  // Displayed progress for an engine load progress (0..0.9 while loading).
  static float displayed_progress(float engine_progress);
};

}  // namespace game
