#pragma once
// MovementAnimator: feeds the object's Animator the float "Speed", the ground speed [m/s] of the object's
// NavAgent (or, without one, of the object itself), every frame. While `isDie` is set it leaves the
// Animator alone, so a fall or a scripted pose is not overwritten; disabling the component does the same.
// A walker far from the player (NavAgent::far) has its pose written every kFarPoseInterval frames.
#include <glm/glm.hpp>

#include "engine/base/ref.h"
#include "engine/scene/component.h"

namespace engine {
class Animator;
class NavAgent;
}  // namespace engine

namespace pkg {

class MovementAnimator : public engine::Component {
  MALLCART_COMPONENT(MovementAnimator)
 public:
  bool isDie = false;
  static constexpr int kFarPoseInterval = 3;

  // The speed fed on the last frame [m/s].
  float fed_speed() const { return fed_speed_; }

  void on_enable() override;
  void on_frame() override;

 private:
  mutable engine::Ref<engine::Animator> animator_;
  mutable engine::Ref<engine::NavAgent> agent_;
  int speed_index_ = -1;  // of "Speed" in the animator's graph
  glm::vec3 last_position_{0.0f};
  float fed_speed_ = 0.0f;
};

}  // namespace pkg
