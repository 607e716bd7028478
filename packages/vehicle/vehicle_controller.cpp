#include "packages/vehicle/vehicle_controller.h"

#include <algorithm>
#include <cmath>

#include "engine/physics/physics.h"
#include "engine/physics/rigid_body.h"
#include "engine/scene/world.h"

namespace pkg {

namespace {

constexpr float kKmhPerMs = 3.6f;
// Below this forward speed [m/s] a reverse input reverses rather than brakes, and the other way round.
constexpr float kStandstill = 0.3f;
// [m/s] a cart braked by the reverse pedal from above this pauses at standstill before it reverses.
constexpr float kPauseAfterSpeed = 2.0f;
// Suspension: a critically damped spring of 20 rad/s on top of the lift that cancels gravity. Its push is capped
// so a cart dropped onto the floor is caught, not launched.
constexpr float kSpringRate = 400.0f;    // [1/s^2]
constexpr float kSpringDamping = 40.0f;  // [1/s]
constexpr float kMaxLift = 60.0f;        // [m/s^2]

// Moves `value` toward `target` by at most `step` (step >= 0).
float approach(float value, float target, float step) {
  if (value < target) return std::min(value + step, target);
  return std::max(value - step, target);
}

}  // namespace

void VehicleController::set_input(float throttle, float steer, float brake) {
  script_throttle_ = std::clamp(throttle, -1.0f, 1.0f);
  script_steer_ = std::clamp(steer, -1.0f, 1.0f);
  script_brake_ = std::clamp(brake, 0.0f, 1.0f);
}

void VehicleController::clear_input() {
  set_input(0.0f, 0.0f, 0.0f);
  handbrake_ = throttle_pressed_ = reverse_pressed_ = brake_pressed_ = left_pressed_ = right_pressed_ = false;
}

engine::RigidBody* VehicleController::body() const {
  if (!body_) body_ = find_component<engine::RigidBody>();
  return body_.get();
}

float VehicleController::speed_kmh() const {
  engine::RigidBody* b = body();
  return b ? glm::length(b->velocity()) * kKmhPerMs : 0.0f;
}

float VehicleController::forward_speed() const {
  engine::RigidBody* b = body();
  return b ? glm::dot(b->velocity(), object().forward()) : 0.0f;
}

VehicleController::Drive VehicleController::gather_input() const {
  if (!controls_enabled) return {};
  const engine::Input& in = world().input();
  auto held = [](bool b) { return b ? 1.0f : 0.0f; };
  Drive d;
  d.throttle = std::clamp(
      in.axis("throttle") + script_throttle_ + held(throttle_pressed_) - held(reverse_pressed_), -1.0f, 1.0f);
  const float player_steer = in.axis("steer") + held(right_pressed_) - held(left_pressed_);
  d.steer = std::clamp(player_steer * steer_sensitivity + script_steer_, -1.0f, 1.0f);
  d.brake = std::clamp(std::max(in.axis("brake"), 0.0f) + script_brake_ + held(brake_pressed_), 0.0f, 1.0f);
  d.handbrake = handbrake_ || in.key(engine::Key::Space);
  return d;
}

std::optional<float> VehicleController::probe_ground(engine::RigidBody& b) const {
  auto* physics = world().service<engine::Physics>();
  if (!physics) return std::nullopt;
  const glm::vec3 up = object().up();
  engine::PhysicsQueryOptions options;
  options.ignore = &b;
  const float reach = ground_probe + std::max(ride_height, 0.0f) + ground_distance;
  auto hit = physics->raycast(object().position() + up * ground_probe, -up, reach, options);
  if (!hit) return std::nullopt;
  return hit->distance - ground_probe;
}

void VehicleController::stand_upright(engine::RigidBody& b) {
  if (!b.def().frozen.rotation.x || !b.def().frozen.rotation.z) {
    glm::bvec3& frozen = b.edit_def().frozen.rotation;
    frozen.x = frozen.z = true;
    glm::vec3 spin = b.angular_velocity();
    b.set_angular_velocity({0.0f, spin.y, 0.0f});
  }
  if (object().up().y > 0.9999f) return;
  // Tilted before the frozen axes held (spawned on a slope, or knocked over first): keep the heading, lose
  // the tilt. A cart standing on its nose has its roof toward where it was heading, on its tail away from it.
  glm::vec3 heading = object().forward();
  if (std::abs(heading.y) > 0.999f) heading = object().up() * (heading.y < 0.0f ? 1.0f : -1.0f);
  heading.y = 0.0f;
  if (glm::dot(heading, heading) < 1e-6f) heading = {0, 0, 1};
  object().set_rotation(glm::angleAxis(std::atan2(heading.x, heading.z), glm::vec3(0, 1, 0)));
}

void VehicleController::on_physics_step() {
  engine::RigidBody* b = body();
  if (!b || b->is_kinematic()) return;
  if (keep_upright) stand_upright(*b);

  const Drive in = gather_input();
  // The wheel follows the input at steer_speed, so a tapped key or a flicked stick turns the cart smoothly
  // instead of snapping it to full lock.
  const float lock = std::clamp(steer_angle, 0.0f, 80.0f);
  // It returns to the centre faster than it leaves it, so a released key stops the turn promptly.
  const float wanted = in.steer * lock;
  const bool returning = std::abs(wanted) < std::abs(wheel_angle_) || wanted * wheel_angle_ < 0.0f;
  const float rate = returning ? steer_return_speed : steer_speed * std::clamp(steer_sensitivity, 0.1f, 4.0f);
  const float step =
      rate > 0.0f ? rate * lock * static_cast<float>(world().clock().physics_step_seconds()) : 2 * lock;
  wheel_angle_ = approach(std::clamp(wheel_angle_, -lock, lock), wanted, step);
  const std::optional<float> clearance = probe_ground(*b);
  grounded_ = clearance.has_value();
  if (!grounded_) return;

  // The drive works in the ground plane: heading and its right-hand side, flattened.
  glm::vec3 forward = object().forward();
  forward.y = 0.0f;
  if (glm::dot(forward, forward) < 1e-6f) return;  // standing on its nose or tail: nothing to steer
  forward = glm::normalize(forward);
  const glm::vec3 right = glm::cross(glm::vec3(0, 1, 0), forward);

  const float dt = static_cast<float>(world().clock().physics_step_seconds());
  const glm::vec3 v = b->velocity();
  const float along = glm::dot(v, forward);
  const float side = glm::dot(v, right);
  const float top = std::max(max_speed, 0.0f) / kKmhPerMs;
  const float top_reverse = std::max(reverse_speed, 0.0f) / kKmhPerMs;

  float next = along;
  const bool against = (in.throttle > 0.0f && along < -kStandstill) || (in.throttle < 0.0f && along > kStandstill);
  // Only the pedal that did the braking waits; lifting it or asking for the old direction again drives at once.
  const float pedal = in.throttle > 0.0f ? 1.0f : in.throttle < 0.0f ? -1.0f : 0.0f;
  if (pedal != braking_pedal_) braked_by_pedal_ = false;
  // Reverse after a stop from speed waits a moment, so braking hard does not turn into backing away; a cart
  // nudged off a wall at walking pace, or driving forward again after backing up, goes at once.
  if (against && pedal < 0.0f && along > kPauseAfterSpeed) {
    braked_by_pedal_ = true;
    braking_pedal_ = pedal;
    standstill_held_ = 0.0f;
  } else if (against && braked_by_pedal_) {
    standstill_held_ = 0.0f;
  } else if (braked_by_pedal_) {
    standstill_held_ += dt;
    if (standstill_held_ >= std::max(reverse_delay, 0.0f)) braked_by_pedal_ = false;
  }
  if (in.throttle > 0.0f && along < -kStandstill) {
    next = approach(along, 0.0f, brake_force * in.throttle * dt);  // forward pedal while rolling back brakes
  } else if (in.throttle < 0.0f && along > kStandstill) {
    next = approach(along, 0.0f, brake_force * -in.throttle * dt);
  } else if (braked_by_pedal_) {
    next = approach(along, 0.0f, brake_force * dt);  // the pause at standstill before the other way
  } else if (in.throttle != 0.0f) {
    // Scrub: the tyres drag in a turn (last step's, read off the body), so a hard turn at full throttle runs
    // slower than the straight.
    const float scrub = 1.0f + std::max(turn_scrub, 0.0f) * std::abs(b->angular_velocity().y);
    const float limit = (in.throttle > 0.0f ? top : -top_reverse) / scrub;
    // Above the limit (downhill, or a shove) the cart only rolls back down to it.
    if (std::abs(along) > std::abs(limit) && along * limit >= 0.0f)
      next = approach(along, limit, coast_deceleration * dt);
    else
      next = approach(along, limit, acceleration * std::abs(in.throttle) * dt);
  } else {
    next = approach(along, 0.0f, coast_deceleration * dt);
  }
  if (in.brake > 0.0f) next = approach(next, 0.0f, brake_force * in.brake * dt);
  if (in.handbrake) next = approach(next, 0.0f, 0.5f * brake_force * dt);

  const float hold = in.handbrake ? handbrake_grip : grip;
  const float next_side = side * (1.0f - std::clamp(hold * dt, 0.0f, 1.0f));

  auto* physics = world().service<engine::Physics>();
  const float weight = b->def().gravity && physics ? std::max(-physics->gravity().y, 0.0f) : 0.0f;
  const float lift =
      std::clamp(weight + kSpringRate * (std::max(ride_height, 0.0f) - *clearance) - kSpringDamping * v.y,
                 0.0f, kMaxLift);
  b->add_acceleration((forward * (next - along) + right * (next_side - side)) / dt + glm::vec3(0, lift, 0));

  // Bicycle model: the yaw rate follows from speed and wheel angle, so a standing cart does not turn and the
  // turning circle stays the same at any speed until the turn rate caps it.
  const float speed_share = top > 0.0f ? std::clamp(std::abs(along) / top, 0.0f, 1.0f) : 0.0f;
  const float cap_share = 1.0f - (1.0f - std::clamp(top_speed_turn_share, 0.0f, 1.0f)) * speed_share;
  const float max_yaw = glm::radians(std::max(turn_rate, 0.0f)) * cap_share;
  const float yaw = std::clamp(along * std::tan(glm::radians(wheel_angle_)) / std::max(wheel_base, 0.1f),
                               -max_yaw, max_yaw);
  glm::vec3 spin = b->angular_velocity();
  spin.y = yaw;
  b->set_angular_velocity(spin);
}

}  // namespace pkg
