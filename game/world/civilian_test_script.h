#pragma once
// CivilianTestScript: a test helper that pushes its object's body in a fixed direction every frame, and
// offers an operation (for a button or an animation event) that stops the game clock.
#include <glm/glm.hpp>

#include "engine/scene/component.h"

namespace game {

class CivilianTestScript : public engine::Component {
  MALLCART_COMPONENT(CivilianTestScript)
 public:
  glm::vec3 MoveInDirection{0.0f};  // [m/s^2], added every rendered frame
  bool ignoreTimescale = false;
  float m_LastRealTime = 0.0f;
  float speed = 1.0f;

  void TimeScaleZero();

  void on_first_frame() override;
  void on_frame() override;
};

}  // namespace game
