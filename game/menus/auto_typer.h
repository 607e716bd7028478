#pragma once
// AutoTyper: the objective dialogue. Types its text one character per `speedToType` seconds of real time
// (so it goes on during a pause) and starts the level countdown when OK is pressed.
#include <string>

#include "engine/scene/component.h"

namespace engine {
class Text;
}

namespace game {

class Timer;

class AutoTyper : public engine::Component {
  MALLCART_COMPONENT(AutoTyper)
 public:
  static inline engine::Ref<AutoTyper> instance;

  engine::Ref<engine::SceneObject> ObjectiveDialogue;
  engine::Ref<engine::Text> textBox;  // its object carries the click sound
  engine::Ref<Timer> timerRef;
  std::string text;
  float speedToType = 0.04f;  // seconds per character

  void on_create() override;
  void on_first_frame() override;
  engine::Sequence Typer(std::string instruction, engine::Ref<engine::Text> box);
  void OnOkButton();
};

}  // namespace game
