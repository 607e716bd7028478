/*
 * Counts minutes and seconds down in a sequence started on activation, while on_frame separately
 * writes the current numbers to the text. The operations change those same numbers, so the next
 * step works from whatever they left.
 */
#include "game/gameplay/time_counter.h"

#include <algorithm>
#include <cmath>

#include "engine/scene/world.h"
#include "engine/ui/text.h"
#include "game/gameplay/game_manager.h"
#include "game/gameplay/ui_manager.h"

namespace game {

void TimeCounter::on_enable() {
  isTimeRuns = true;
  start_sequence(Wait());
  gms.reset();
  for (engine::Component* c : world().components())
    if (auto* manager = dynamic_cast<GameManager*>(c)) {
      gms = manager;
      break;
    }
}

engine::Sequence TimeCounter::Wait() {
  do {
    // The wait comes before the step, so the starting value stays up for a full second.
    co_await engine::seconds(1.0);
  } while (CountDown());
}

bool TimeCounter::CountDown() {
  if (Minutes < 0.0f || (Minutes <= 0.0f && Seconds <= 0.0f)) {
    Minutes = 0.0f;
    Seconds = 0.0f;
    return false;
  }
  // Borrows a minute: 1:00 becomes 0 minutes and 60 seconds, and the subtraction below makes it
  // 0:59.
  if (Seconds <= 0.0f) {
    Minutes -= 1.0f;
    Seconds = 60.0f;
  }
  if (Minutes >= 0.0f) Seconds -= 1.0f;
  // The step from 0:01 reports time-up at once, without another second at 0:00.
  if (Minutes <= 0.0f && Seconds <= 0.0f) {
    if (UIManager::instance) UIManager::instance->OnTimesUp();
    return false;
  }
  return true;
}

std::string TimeCounter::shown_text() const {
  const long long m = static_cast<long long>(std::floor(std::max(Minutes, 0.0f)));
  const long long s = static_cast<long long>(std::floor(std::max(Seconds, 0.0f)));
  return std::to_string(m) + (s < 10 ? ":0" : ":") + std::to_string(s);
}

void TimeCounter::on_frame() {
  if (isTimeRuns && TimerText) TimerText->set_text(shown_text());
}

void TimeCounter::MinusMinute() { Minutes -= 1.0f; }
void TimeCounter::MinusSeconds() { Seconds -= 1.0f; }
void TimeCounter::StopTimer() {
  Minutes = 0.0f;
  Seconds = 0.0f;
}

}  // namespace game
