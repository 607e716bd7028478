#pragma once
// TimeCounter: a minutes:seconds countdown in one-second steps of game time that ends in time-up at 0:00.
// A counter already at or below 0:00 when a step comes (StopTimer, MinusMinute, MinusSeconds, or enabled at
// 0:00) ends showing 0:00 without time-up. It never touches the time scale, so pause and result dialogs hold.
#include "engine/scene/component.h"

namespace engine {
class Text;
}

namespace game {

class GameManager;

class TimeCounter : public engine::Component {
  MALLCART_COMPONENT(TimeCounter)
 public:
  static inline bool isTimeRuns = true;

  engine::Ref<engine::Text> TimerText;
  float Minutes = 0.0f;
  float Seconds = 0.0f;
  engine::Ref<engine::SceneObject> TimesUpDialog;

  void on_enable() override;
  void on_frame() override;

  engine::Sequence Wait();
  void MinusMinute();
  void MinusSeconds();
  void StopTimer();

  // "m:ss" as shown.
  std::string shown_text() const;

 private:
  // One count step; false when the chain ends.
  bool CountDown();

  bool flag = true;
  engine::Ref<GameManager> gms;
};

}  // namespace game
