#pragma once
// AutoRotate: turns its object continuously (fans, signs, displays). One switch for the whole game stops
// and starts every instance at once; the traffic cars' sensors flip it.
#include <glm/glm.hpp>

#include "engine/scene/component.h"

namespace game {

enum class RotateSpace { World = 0, Self = 1 };

class AutoRotate : public engine::Component {
  MALLCART_COMPONENT(AutoRotate)
 public:
  // Shared by every instance; set again by each instance's first frame.
  static inline bool AutoRotateScrippt = true;

  glm::vec3 rotation{0.0f};  // [deg/s] Euler angles
  RotateSpace space = RotateSpace::Self;
  float speed = 1.0f;

  void on_first_frame() override;
  void on_frame() override;
};

}  // namespace game
