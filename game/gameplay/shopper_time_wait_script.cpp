/*
 * Runs one wait in the display mode chosen by SelectType. Activation prepares the display and
 * schedules that mode's step every second, but the steps do nothing until isStart is set. Text and
 * slider steps go through the shared countdown helpers, while the fill step is handled here and
 * ends by completing the objective.
 */
#include "game/gameplay/shopper_time_wait_script.h"

#include "engine/scene/world.h"
#include "engine/ui/slider.h"
#include "engine/ui/text.h"
#include "engine/ui/ui_image.h"
#include "game/gameplay/game_manager.h"
#include "game/gameplay/level_data.h"
#include "game/gameplay/shopper_wait_countdown.h"
#include "game/gameplay/shopper_wait_text.h"
#include "game/gameplay/ui_helpers.h"
#include "game/gameplay/ui_manager.h"

namespace game {

void ShopperTimeWaitScript::on_create() { scene_timer_ = timer; }

void ShopperTimeWaitScript::on_enable() {
  switch (SelectType) {
    case TypeOfTimeBar::TimeText:
      if (timeText) timeText->set_text(shopper_wait_start_text(timer));
      StartTime("Text");
      break;
    case TypeOfTimeBar::SliderBar:
      if (sliderBar) {
        sliderBar->set_max_value(timer);
        sliderBar->set_value(timer);
      }
      StartTime("Slider");
      break;
    case TypeOfTimeBar::FillerImage:
      // Uses the saved scene value because the count has brought timer down to 0 by its end, and
      // dividing by that would spoil the next start. A scene value of 5 starts the fill at 0.8.
      timer = 1.0f - 1.0f / scene_timer_;
      if (TimerImageToFill) TimerImageToFill->set_fill(timer);
      StartTime("FillerImg");
      break;
  }
}

void ShopperTimeWaitScript::StartTimer() { isStart = true; }

void ShopperTimeWaitScript::StartTime(std::string type) {
  const char* operation = type == "Text"        ? "CalculateTimeforText"
                          : type == "Slider"    ? "CalculateTimeforSlider"
                          : type == "FillerImg" ? "CalculateTimeforFillerImg"
                                                : nullptr;
  // An unknown type schedules nothing and leaves a running count alone.
  if (operation) restart_countdown(*this, operation);
}

void ShopperTimeWaitScript::CalculateTimeforText() {
  if (isStart) count_down_text(*this, timer, timeText.get(), "TimeHandlerFail");
}

void ShopperTimeWaitScript::CalculateTimeforSlider() {
  if (isStart) count_down_slider(*this, timer, sliderBar.get(), "TimesUpSliderFail");
}

void ShopperTimeWaitScript::CalculateTimeforFillerImg() {
  if (!isStart) return;
  if (!shopper_wait_tick(timer)) {
    if (TimerImageToFill) TimerImageToFill->set_fill(timer);
    return;
  }
  // Cancelled before the objective completes; a step still scheduled could otherwise complete
  // another one a second later.
  cancel_calls("CalculateTimeforFillerImg");
  if (GameManager::instance) GameManager::instance->UpdateObjectiveWithAnim();
  if (UIManager* ui = UIManager::instance.get()) {
    if (engine::UiImage* fill = first_child_fill(ui->TimeCheckerImg)) fill->set_fill(0.0f);
    set_active(ui->TimeCheckerImg, false);
  }
  world().log("TimesUpFillerImgFail");
}

}  // namespace game
