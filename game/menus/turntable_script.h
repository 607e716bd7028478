#pragma once
// TurntableScript: turns its object about its vertical axis at a steady rate of game time (the vehicle stand
// of the selection screen).
#include "engine/behaviour/component.h"

namespace game {

class TurntableScript : public engine::Component {
  MALLCART_COMPONENT(TurntableScript)
 public:
  float degreesPerSecond = 30.0f;  // positive turns clockwise seen from above

  void on_frame() override;
};

}  // namespace game
