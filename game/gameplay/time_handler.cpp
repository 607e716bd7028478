#include "game/gameplay/time_handler.h"

#include "engine/scene/world.h"
#include "engine/ui/slider.h"
#include "engine/ui/text.h"
#include "game/gameplay/shopper_wait_text.h"
#include "game/gameplay/ui_manager.h"

namespace game {

void TimeHandler::on_enable() {
  if (SelectType == TypeOfTimeBar::TimeText) {
    if (timeText) timeText->set_text(shopper_wait_start_text(timer));
    StartTime("Text");
  } else {
    if (sliderBar) {
      sliderBar->set_max_value(timer);
      sliderBar->set_value(timer);
    }
    StartTime("Slider");
  }
}

void TimeHandler::StartTimer() { isStart = true; }

void TimeHandler::StartTime(std::string type) {
  const char* operation = type == "Text" ? "CalculateTimeforText" : type == "Slider" ? "CalculateTimeforSlider" : nullptr;
  if (!operation) return;
  cancel_calls(operation);
  call_repeating(operation, 1.0, 1.0);
}

void TimeHandler::CalculateTimeforText() {
  if (!isStart) return;
  if (!shopper_wait_tick(timer)) {
    if (timeText) timeText->set_text(shopper_wait_text(timer));
    return;
  }
  cancel_calls("CalculateTimeforText");
  if (UIManager::instance) UIManager::instance->OnTimesUp();
  world().log("TimeHandlerFail");
}

void TimeHandler::CalculateTimeforSlider() {
  if (!isStart) return;
  if (!shopper_wait_tick(timer)) {
    if (sliderBar) sliderBar->set_value(timer);
    return;
  }
  cancel_calls("CalculateTimeforSlider");
  if (UIManager::instance) UIManager::instance->OnTimesUp();
  world().log("TimesUpSliderFail");
}

}  // namespace game
