/*
 * Holds the shared step of the text and slider countdowns. Both go through count_down, which takes
 * a second off the owner's own timer and, at the end, stops the repeating call and reports
 * time-up. The display is touched only while the count still runs.
 */
#include "game/gameplay/shopper_wait_countdown.h"

#include <string>

#include "engine/scene/component.h"
#include "engine/scene/world.h"
#include "engine/ui/slider.h"
#include "engine/ui/text.h"
#include "game/gameplay/shopper_wait_text.h"
#include "game/gameplay/ui_manager.h"

namespace game {
namespace {

// True while the count runs; on running out stops `operation` and ends the level as timed out.
bool count_down(engine::Component& owner, float& timer, std::string_view operation,
                std::string_view fail_log) {
  // Running out is noticed one tick after reaching 0: from 2 the ticks leave 1, then 0, and the
  // third ends the count.
  if (!shopper_wait_tick(timer)) return true;
  // Without this the repeating call would report time-up again every second.
  owner.cancel_calls(operation);
  if (UIManager::instance) UIManager::instance->OnTimesUp();
  owner.world().log(std::string(fail_log));
  return false;
}

}  // namespace

void restart_countdown(engine::Component& owner, std::string_view operation) {
  owner.cancel_calls(operation);
  owner.call_repeating(operation, 1.0, 1.0);
}

void count_down_text(engine::Component& owner, float& timer, engine::Text* text, std::string_view fail_log) {
  if (count_down(owner, timer, "CalculateTimeforText", fail_log) && text)
    text->set_text(shopper_wait_text(timer));
}

void count_down_slider(engine::Component& owner, float& timer, engine::Slider* slider,
                       std::string_view fail_log) {
  if (count_down(owner, timer, "CalculateTimeforSlider", fail_log) && slider) slider->set_value(timer);
}

}  // namespace game
