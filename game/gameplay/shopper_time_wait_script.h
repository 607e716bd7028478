#pragma once
// ShopperTimeWaitScript: a waiting time shown as text, slider or fill image, counted down once a second of
// game time after StartTimer. Text and slider modes end in time-up; the fill mode completes the objective and
// hides the shopper wait indicator.
#include <string>
#include <vector>

#include "engine/scene/component.h"

namespace engine {
class Slider;
class Text;
class UiImage;
}  // namespace engine

namespace game {

class UIManager;

enum class TypeOfTimeBar { TimeText = 0, SliderBar = 1, FillerImage = 2 };

class ShopperTimeWaitScript : public engine::Component {
  MALLCART_COMPONENT(ShopperTimeWaitScript)
 public:
  TypeOfTimeBar SelectType = TypeOfTimeBar::TimeText;
  engine::Ref<engine::Text> timeText;
  engine::Ref<engine::UiImage> TimerImageToFill;
  engine::Ref<engine::Slider> sliderBar;
  std::vector<float> timeValues;
  float timer = 0.0f;  // seconds; consumed in place
  engine::Ref<UIManager> um;
  bool isStart = false;

  void on_create() override;
  void on_enable() override;

  void StartTimer();
  void StartTime(std::string type);
  void CalculateTimeforText();
  void CalculateTimeforSlider();
  void CalculateTimeforFillerImg();

 private:
  // The scene's value, kept aside so every shopping stop that reuses the indicator waits the full time.
  float scene_timer_ = 0.0f;
};

}  // namespace game
