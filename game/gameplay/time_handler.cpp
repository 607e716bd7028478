/*
 * Runs the shopper wait as text or slider through the shared countdown helpers. Activation sets
 * the display and schedules the step each second; the steps pass without effect until isStart is
 * set.
 */
#include "game/gameplay/time_handler.h"

#include "engine/scene/world.h"
#include "engine/ui/slider.h"
#include "engine/ui/text.h"
#include "game/gameplay/shopper_wait_countdown.h"
#include "game/gameplay/shopper_wait_text.h"

namespace game {

void TimeHandler::on_enable() {
  if (SelectType == TypeOfTimeBar::TimeText) {
    if (timeText) timeText->set_text(shopper_wait_start_text(timer));
    StartTime("Text");
  } else {
    if (sliderBar) {
      // Maximum and value are both the current timer, so the bar starts full.
      sliderBar->set_max_value(timer);
      sliderBar->set_value(timer);
    }
    StartTime("Slider");
  }
}

void TimeHandler::StartTimer() { isStart = true; }

void TimeHandler::StartTime(std::string type) {
  const char* operation = type == "Text" ? "CalculateTimeforText" : type == "Slider" ? "CalculateTimeforSlider" : nullptr;
  // A type other than the two known ones schedules nothing.
  if (operation) restart_countdown(*this, operation);
}

void TimeHandler::CalculateTimeforText() {
  if (isStart) count_down_text(*this, timer, timeText.get(), "TimeHandlerFail");
}

void TimeHandler::CalculateTimeforSlider() {
  if (isStart) count_down_slider(*this, timer, sliderBar.get(), "TimesUpSliderFail");
}

}  // namespace game
