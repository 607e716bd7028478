#pragma once
// ShopperNewTime: the shopper wait as a fill that grows by `speed` once a second of game time; when full the
// objective completes and the shopper wait indicator hides. Every activation after the first starts a new
// wait, so a level's second shopping stop finishes too.
#include "engine/scene/component.h"

namespace engine {
class UiImage;
}

namespace game {

class ShopperNewTime : public engine::Component {
  MALLCART_COMPONENT(ShopperNewTime)
 public:
  engine::Ref<engine::UiImage> FillerTimeImg;
  float speed = 0.25f;  // fill added per tick

  void on_first_frame() override;
  void on_enable() override;
  void StartTimer();

 private:
  void schedule();
  bool first_frame_done_ = false;
};

}  // namespace game
