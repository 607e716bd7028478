#pragma once
// VehicleController: an arcade cart driven on its object's RigidBody. Every physics step it reads the
// driver's inputs, probes the ground under the body with a ray and, while the ground is near, holds the body
// up on a stiff, damped suspension and changes its velocity toward what the inputs ask: throttle up to the
// top speed, braking, reverse, grip that takes out sideways slip, and a yaw rate that grows with speed up to
// a cap that itself falls towards top speed. Turning scrubs off some speed. The reverse pedal brakes first and
// reverses only after a short wait at standstill. In the air it leaves the body to gravity.
//
// The suspension keeps the object's origin `ride_height` above the ground (it carries the cart's weight, so
// it does not sag), and the body's colliders (which should not reach below the origin) ride clear of the
// floor: no sliding friction fights the drive or twists the cart, and grip is the controller's alone. Walls,
// kerbs and other bodies still collide as usual. Wheel visuals reach `ride_height` below the origin.
//
// Inputs add up from three sources, each clamped to its range:
//   - the World's input axes "throttle" (throttle, -1 reverse .. 1), "steer" (steer, -1 left .. 1 right)
//     and "brake" (0..1), which keyboard and gamepad feed, and the handbrake key (Space);
//   - set_input(throttle, steer, brake) for scripts and the autopilot; the values stay until set again;
//   - the on-screen pedals and steering buttons (set_throttle_pressed and friends), held until released.
// While controls_enabled is false every input reads zero and the cart rolls out.
//
// A kinematic body is frozen: the controller then does nothing at all, so the game can hold the cart in place
// by making its body kinematic and release it by clearing the flag.
//
// The controller turns the body about the vertical axis only. With keep_upright (the default) it freezes the
// body's rotation about X and Z and stands a tilted cart back up, so no wall, kerb or traffic car can roll it
// over; clear it only for a body whose frozen axes the scene manages itself.
#include <glm/glm.hpp>
#include <optional>

#include "engine/base/ref.h"
#include "engine/scene/component.h"

namespace engine {
class RigidBody;
}

namespace pkg {

class VehicleController : public engine::Component {
  MALLCART_COMPONENT(VehicleController)
 public:
  float max_speed = 60.0f;         // [km/h] top speed forward [Limit: > 0]
  float reverse_speed = 20.0f;     // [km/h] top speed backward [Limit: >= 0]
  float acceleration = 8.0f;       // [m/s^2] at full throttle [Limit: > 0]
  float brake_force = 16.0f;       // [m/s^2] deceleration at full brake [Limit: > 0]
  float coast_deceleration = 4.0f;  // [m/s^2] rolling resistance with no throttle [Limit: >= 0]
  float steer_angle = 30.0f;        // [deg] front wheel angle at full steer [Limit: 0..80]
  float steer_speed = 6.0f;  // [1/s] full locks per second the wheel turns toward the input; 0: at once
  float steer_return_speed = 10.0f;  // [1/s] the same while the wheel returns towards the centre; 0: at once
  float turn_rate = 120.0f;  // [deg/s] the fastest the cart turns, at walking pace [Limit: > 0]
  float top_speed_turn_share = 0.55f;  // the share of turn_rate left at top speed, less in between [0..1]
  float turn_scrub = 0.15f;  // [s/rad] in a turn the top speed is divided by 1 + this times the yaw rate
  float reverse_delay = 0.35f;  // [s] a cart braked from speed to a stop by the reverse pedal waits this long at
                                // standstill before it reverses
  float wheel_base = 2.0f;   // [m] axle distance; with steer_angle it sets the turning circle [Limit: > 0]
  float grip = 12.0f;              // [1/s] rate at which sideways slip dies out [Limit: >= 0]
  float handbrake_grip = 1.5f;     // [1/s] the same while the handbrake is on (the cart slides)
  float ride_height = 0.15f;  // [m] the suspension holds the origin this far above the ground [Limit: >= 0]
  float ground_probe = 0.5f;  // [m] height above the object's origin where the ground ray starts
  float ground_distance = 0.3f;  // [m] ground further than ride_height + this below the origin is air
  bool controls_enabled = true;
  // Not a scene field: the player's steering sensitivity (0.5..1.5). It scales the player's steering input
  // (keys, stick, on-screen buttons; not set_input) and how fast the wheel turns towards it.
  float steer_sensitivity = 1.0f;
  bool keep_upright = true;

  // Scripts and the autopilot. throttle -1..1, steer -1..1, brake 0..1.
  void set_input(float throttle, float steer, float brake);
  void set_handbrake(bool on) { handbrake_ = on; }
  // On-screen pedals and steering buttons.
  void set_throttle_pressed(bool pressed) { throttle_pressed_ = pressed; }
  void set_reverse_pressed(bool pressed) { reverse_pressed_ = pressed; }
  void set_brake_pressed(bool pressed) { brake_pressed_ = pressed; }
  void set_left_pressed(bool pressed) { left_pressed_ = pressed; }
  void set_right_pressed(bool pressed) { right_pressed_ = pressed; }
  // Releases every pedal and button and clears the script input.
  void clear_input();

  // Readouts, from the body's velocity.
  float speed_kmh() const;        // ground speed, always >= 0
  float forward_speed() const;    // [m/s] along the cart's heading, negative in reverse
  float wheel_angle() const { return wheel_angle_; }  // [deg] front wheel angle of the last step
  bool grounded() const { return grounded_; }
  engine::RigidBody* body() const;

  void on_physics_step() override;

 private:
  struct Drive {
    float throttle = 0.0f;
    float steer = 0.0f;
    float brake = 0.0f;
    bool handbrake = false;
  };
  Drive gather_input() const;
  // How far below the object's origin the ground is (negative: above it), or nothing when none is within reach.
  std::optional<float> probe_ground(engine::RigidBody& body) const;
  void stand_upright(engine::RigidBody& body);

  mutable engine::Ref<engine::RigidBody> body_;
  float script_throttle_ = 0.0f, script_steer_ = 0.0f, script_brake_ = 0.0f;
  bool handbrake_ = false;
  bool throttle_pressed_ = false, reverse_pressed_ = false, brake_pressed_ = false;
  bool left_pressed_ = false, right_pressed_ = false;
  float wheel_angle_ = 0.0f;
  bool grounded_ = false;
  // The reverse pedal braked the cart from speed: it holds still until the pedal has been held reverse_delay
  // at standstill.
  bool braked_by_pedal_ = false;
  float braking_pedal_ = 0.0f;  // +1 forward pedal, -1 reverse pedal: the one that braked
  float standstill_held_ = 0.0f;  // [s]
};

}  // namespace pkg
