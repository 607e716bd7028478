#pragma once
// DialogueChangeScript: a timed dialogue step. `time` seconds of game time after each activation it brings up
// NextObject, or hides its own object when there is none.
#include "engine/scene/component.h"

namespace game {

class DialogueChangeScript : public engine::Component {
  MALLCART_COMPONENT(DialogueChangeScript)
 public:
  engine::Ref<engine::SceneObject> NextObject;  // optional
  float time = 5.0f;

  void on_enable() override;
  void ChangeObject();
};

}  // namespace game
