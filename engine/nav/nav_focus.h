#pragma once
// NavFocus marks where the player is, for the crowd: walkers far from it walk with lighter work (no sampled
// avoidance, no visibility shortcuts) while those near it get the full work. Put one on the player's vehicle;
// with several enabled, the last to update wins. Without one every walker gets the full work.
#include "engine/scene/component.h"

namespace engine {

class NavFocus : public Component {
  MALLCART_COMPONENT(NavFocus)
 public:
  float near_distance = 30.0f;  // [m] walkers within this get the full work [Limit: >= 0]

  void on_enable() override;
  void on_frame() override;
  void on_disable() override;
};

}  // namespace engine
