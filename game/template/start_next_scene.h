#pragma once
// StartNextScene: the splash. Reports itself to analytics on its first frame, then after mPlaySceneInSeconds
// of game time loads the scene at build index mNextScene in place of the splash.
#include "engine/behaviour/component.h"

namespace game {

class StartNextScene : public engine::Component {
  MALLCART_COMPONENT(StartNextScene)
 public:
  int mNextScene = 1;                // build index of the scene to load
  float mPlaySceneInSeconds = 6.0f;  // seconds of game time

  void on_first_frame() override;
  engine::Sequence PlayScene();
};

}  // namespace game
