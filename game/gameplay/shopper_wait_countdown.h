#pragma once
// The once-a-second steps of the text and slider countdowns that ShopperTimeWaitScript and TimeHandler both
// run: the same operations, the same display and the same time-up.
#include <string_view>

namespace engine {
class Component;
class Slider;
class Text;
}  // namespace engine

namespace game {

// (Re)schedules `operation` of `owner` every second of game time, starting a second from now. Any call of it
// still scheduled is cancelled first: a re-enable mid-count would otherwise tick twice a second.
void restart_countdown(engine::Component& owner, std::string_view operation);

// One second of the "CalculateTimeforText" count: shows the time left on `text`, or once the wait has run
// out stops the count, reports time-up and logs `fail_log`.
void count_down_text(engine::Component& owner, float& timer, engine::Text* text, std::string_view fail_log);
// The same for "CalculateTimeforSlider", showing the time left on `slider`.
void count_down_slider(engine::Component& owner, float& timer, engine::Slider* slider,
                       std::string_view fail_log);

}  // namespace game
