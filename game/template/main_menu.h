#pragma once
// MainMenu: the template flow's main menu. On its first frame it reports itself to analytics and asks for an
// interstitial and a banner; its play button loads "LevelSelection" behind the loading dialog and bar.
#include <memory>
#include <string>

#include "engine/scene/component.h"

namespace engine {
class SoundEmitter;
class UiImage;
struct BackgroundLoad;
}  // namespace engine

namespace game {

class MainMenu : public engine::Component {
  MALLCART_COMPONENT(MainMenu)
 public:
  // Placement number the menus hand to the facade (which ignores it).
  static constexpr int kMenuPlacement = 1;

  engine::Ref<engine::SceneObject> LoadingDailog;
  engine::Ref<engine::UiImage> LoadingFiller;
  std::shared_ptr<engine::BackgroundLoad> asyncLevelLoad;  // empty until play is pressed

  void on_first_frame() override;
  void on_physics_step() override;

  void PlayButton();
  void MoreGamesButton();
  void RateUsButton();
  void PlayClickSound();
  engine::Sequence Loading(std::string LevelName);

 private:
  engine::Ref<engine::SoundEmitter> myAudio;  // the click, on the menu's own object
};

}  // namespace game
