#pragma once
// Timer: the level's time limit, counted down in game time on the GameManager's object. Others halt and
// resume it through `stop`; running out calls UIManager::OnTimesUp once.
#include <cstdint>
#include <string>

#include "engine/scene/component.h"

namespace engine {
class Slider;
class Text;
}  // namespace engine

namespace game {

class Timer : public engine::Component {
  MALLCART_COMPONENT(Timer)
 public:
  float timeLeft = 300.0f;  // seconds
  bool stop = true;         // a new Timer is halted
  engine::Ref<engine::Text> timerText;
  engine::Ref<engine::Slider> timeSlider;

  void StartTimer(float from);
  void on_frame() override;
  // A manager that ends the level itself once this Timer has run out (the template flow's) says so, so that
  // running out with no UIManager in the scene is only reported when nobody ends the level.
  void set_watched() { watched_ = true; }

  // "mm:ss" as last shown.
  std::string shown_text() const { return minuteText + ":" + secondsText; }
  // The seconds of the last StartTimer; 0 while the countdown was never started.
  float started_from() const { return totalTime; }

 private:
  float minutes = 0.0f;
  float seconds = 0.0f;
  std::string minuteText;
  std::string secondsText;
  float totalTime = 0.0f;
  bool callOnce = true;
  // A start from a button press inside a frame counts from the next frame, not with this frame's delta.
  std::uint64_t started_frame_ = 0;
  // timeLeft is a float and a float sum of frame times drifts, so the countdown is kept as the time it last
  // took up (`counted_from_`) less the game ticks run since; a timeLeft set from outside is taken up anew.
  double counted_from_ = 0.0;
  std::int64_t ticks_run_ = 0;
  float last_shown_left_ = 0.0f;
  bool counting_ = false;
  bool watched_ = false;
};

// Whole number with a leading "0" below 10 ("04", "12").
std::string two_digits(float whole);

}  // namespace game
