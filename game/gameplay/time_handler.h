#pragma once
// TimeHandler: the text and slider modes of the shopper wait countdown on their own; running out is time-up.
#include <string>
#include <vector>

#include "engine/scene/component.h"

namespace engine {
class Slider;
class Text;
}  // namespace engine

namespace game {

class UIManager;

class TimeHandler : public engine::Component {
  MALLCART_COMPONENT(TimeHandler)
 public:
  enum class TypeOfTimeBar { TimeText = 0, SliderBar = 1 };

  TypeOfTimeBar SelectType = TypeOfTimeBar::TimeText;
  engine::Ref<engine::Text> timeText;
  engine::Ref<engine::Slider> sliderBar;
  std::vector<float> timeValues;
  float timer = 0.0f;
  engine::Ref<UIManager> um;
  bool isStart = false;

  void on_enable() override;

  void StartTimer();
  void StartTime(std::string type);
  void CalculateTimeforText();
  void CalculateTimeforSlider();
};

}  // namespace game
