/*
 * Counts the level down in whole clock ticks and derives everything shown from that count each
 * frame: timeLeft, the minute and second texts and the slider. StartTimer sets the amount and
 * clears `stop`, and on_frame runs until the time falls below zero.
 */
#include "game/gameplay/timer.h"

#include <algorithm>
#include <cmath>

#include "engine/scene/world.h"
#include "engine/ui/slider.h"
#include "engine/ui/text.h"
#include "game/gameplay/ui_manager.h"

namespace game {

std::string two_digits(float whole) {
  std::string digits = std::to_string(static_cast<long long>(whole));
  return whole < 10.0f ? "0" + digits : digits;
}

void Timer::StartTimer(float from) {
  if (timeSlider) timeSlider->set_max_value(from);
  stop = false;
  timeLeft = from;
  totalTime = from;
  counting_ = false;
  started_frame_ = world().clock().frame;
}

void Timer::on_frame() {
  if (stop || world().clock().frame == started_frame_) return;
  // The count restarts from timeLeft when none has begun since StartTimer, or when timeLeft
  // differs from the value the last counted frame stored.
  if (!counting_ || timeLeft != last_shown_left_) {
    counting_ = true;
    counted_from_ = timeLeft;
    ticks_run_ = 0;
  }
  ticks_run_ += world().clock().delta_ticks;
  const double left = counted_from_ - engine::Clock::to_seconds(ticks_run_);
  timeLeft = static_cast<float>(left);
  last_shown_left_ = timeLeft;
  // With 125.5 left this gives 2 and 5. Anything below zero floors to -1 minutes, which is the end
  // test below, so exactly 0 still shows as 00:00.
  minutes = static_cast<float>(std::floor(left / 60.0));
  seconds = std::min(static_cast<float>(std::floor(std::fmod(left, 60.0))), 59.0f);
  if (minutes < 0.0f) {
    minutes = 0.0f;
    seconds = 0.0f;
    stop = true;
    if (UIManager::instance)
      UIManager::instance->OnTimesUp();
    else if (!watched_)
      world().log("Timer: time is up and no UIManager is in the scene to end the level");
  }
  minuteText = two_digits(minutes);
  secondsText = two_digits(seconds);
  if (timerText) timerText->set_text(shown_text());
  if (timeSlider) timeSlider->set_value(timeLeft);
}

}  // namespace game
