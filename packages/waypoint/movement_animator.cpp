#include "packages/waypoint/movement_animator.h"

#include "engine/anim/animator.h"
#include "engine/nav/nav_agent.h"
#include "engine/scene/world.h"

namespace pkg {

void MovementAnimator::on_enable() { last_position_ = object().position(); }

void MovementAnimator::on_frame() {
  const glm::vec3 here = object().position();
  const glm::vec3 moved = here - last_position_;
  last_position_ = here;
  if (!animator_) {
    animator_ = find_component<engine::Animator>();
    if (animator_) speed_index_ = animator_->float_index("Speed");
  }
  if (!agent_) agent_ = find_component<engine::NavAgent>();
  if (!animator_) return;
  // Beyond the crowd's far distance from the player a walker's limbs are a few pixels tall, and the cart
  // cannot reach it before it is near again: its pose is written at a third of the rate.
  animator_->set_pose_interval(agent_ && agent_->active_and_enabled() && agent_->far() ? kFarPoseInterval
                                                                                       : 1);
  if (isDie) return;

  glm::vec3 velocity;
  if (agent_ && agent_->active_and_enabled()) {
    velocity = agent_->velocity();
  } else {
    const double dt = world().clock().delta;
    if (dt <= 0.0) return;  // paused: keep the last speed
    velocity = moved / static_cast<float>(dt);
  }
  velocity.y = 0.0f;
  fed_speed_ = glm::length(velocity);
  if (speed_index_ >= 0)
    animator_->set_float(speed_index_, fed_speed_);
  else
    animator_->set_float("Speed", fed_speed_);
}

}  // namespace pkg
