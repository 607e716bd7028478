#pragma once
// LevelSelection: the template flow's level selection. On its first frame the buttons of the open levels
// (indices 0 to "UnlockedLevels") become interactive; a level button stores its index in "CurrentLevel" and
// loads "GamePlay" behind the loading dialog and bar.
#include <memory>
#include <string>
#include <vector>

#include "engine/scene/component.h"

namespace engine {
class SoundEmitter;
class UiImage;
struct BackgroundLoad;
}  // namespace engine

namespace game {

class LevelSelection : public engine::Component {
  MALLCART_COMPONENT(LevelSelection)
 public:
  static constexpr int kMenuPlacement = 1;

  std::vector<engine::Ref<engine::SceneObject>> levelBtns;  // entry 0 is the first level's button
  engine::Ref<engine::SceneObject> LoadingDailog;
  engine::Ref<engine::UiImage> LoadingFiller;
  std::shared_ptr<engine::BackgroundLoad> asyncLevelLoad;

  void on_first_frame() override;
  void on_physics_step() override;

  // levelNo counts from 1, as the buttons pass it.
  void SelectLevel(int levelNo);
  void BackToMenu();
  void PlayClickSound();
  engine::Sequence Loading(std::string LevelName);

  int unlocked_levels() const { return unlocklevels; }

 private:
  engine::Ref<engine::SoundEmitter> myAudio;
  int unlocklevels = 0;
};

}  // namespace game
