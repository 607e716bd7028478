#pragma once
// Pure-pursuit driving along a route: where to steer and how fast to go, from the cart's pose and the route's
// corners. Plain geometry on the ground plane (x, z), so it can be tested without a World.
#include <glm/vec3.hpp>
#include <vector>

#include "app/autopilot/autopilot_config.h"

namespace app {

struct CartState {
  glm::vec3 position{0.0f};
  glm::vec3 forward{0.0f, 0.0f, 1.0f};  // heading; y is ignored
  float speed = 0.0f;                   // [m/s] along the heading, negative in reverse
  float wheel_base = 2.0f;              // [m]
  float max_wheel_angle = 30.0f;        // [deg] at full steer
};

struct PursuitCommand {
  float steer = 0.0f;         // -1 left .. 1 right
  float target_speed = 0.0f;  // [m/s]
  float remaining = 0.0f;     // [m] along the route from the cart's nearest point to its end
  float off_route = 0.0f;     // [m] from the cart to the route
  glm::vec3 carrot{0.0f};     // the route point steered at
};

// `route` runs from near the cart to the goal (at least one point). `progress` is the index of the route
// segment the cart was on last time; it only moves forward.
PursuitCommand pursue(const CartState& cart, const std::vector<glm::vec3>& route, std::size_t& progress,
                      const DrivingTune& tune);

// Pedal positions that bring the cart's speed toward `target_speed`: throttle -1..1, brake 0..1.
struct Pedals {
  float throttle = 0.0f;
  float brake = 0.0f;
};
Pedals speed_control(float speed, float target_speed);

}  // namespace app
