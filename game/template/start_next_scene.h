#pragma once
// StartNextScene: the splash. Reports itself to analytics on its first frame, then after mPlaySceneInSeconds
// of game time loads the scene at build index mNextScene in place of the splash. From skip_after seconds on,
// a key or a click loads it at once, and skip_hint (when set) says so.
#include "engine/base/ref.h"
#include "engine/scene/component.h"

namespace engine {
class Text;
}

namespace game {

class StartNextScene : public engine::Component {
  MALLCART_COMPONENT(StartNextScene)
 public:
  int mNextScene = 1;                // build index of the scene to load
  float mPlaySceneInSeconds = 6.0f;  // seconds of game time
  float skip_after = 1.0f;           // [s] of game time before a key skips the wait; below 0 it never does
  engine::Ref<engine::Text> skip_hint;

  void on_first_frame() override;
  void on_frame() override;
  engine::Sequence PlayScene();

 private:
  void leave();
  double started_ = 0.0;
  bool hinted_ = false;
  bool left_ = false;
};

}  // namespace game
