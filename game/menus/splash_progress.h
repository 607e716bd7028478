#pragma once
// SplashProgress: a bar that fills while the splash waits for its next scene, so a player sees that the game
// is starting and how soon. It fills over `seconds` of real time from its first frame; the scene change
// itself stays with the splash's own timer.
#include "engine/base/ref.h"
#include "engine/scene/component.h"

namespace engine {
class UiImage;
}

namespace game {

class SplashProgress : public engine::Component {
  MALLCART_COMPONENT(SplashProgress)
 public:
  engine::Ref<engine::UiImage> bar;  // a filled image
  float seconds = 6.0f;              // [s] the splash's wait [Limit: > 0]

  void on_first_frame() override;
  void on_frame() override;

 private:
  double started_ = 0.0;
};

}  // namespace game
