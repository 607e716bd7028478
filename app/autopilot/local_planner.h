#pragma once
// Threading a crowd: from the steer the route asks for, the arc the cart can actually drive among the people
// and vans around it. Each candidate steer is driven ahead in thought (a bicycle model on the ground plane)
// while the others move on at their own velocity; the arc runs clear until the cart's footprint would come
// closer to one of them than a safety gap. The route's own steer is kept whenever its arc is clear of
// everyone by a wide margin (walls are the route's business then, as without a crowd); otherwise the arc that
// gets furthest toward the route over open floor with the most room. Plain geometry, so it can be tested
// without a World.
#include <functional>
#include <glm/vec3.hpp>
#include <vector>

#include "app/autopilot/pursuit.h"

namespace app {

struct Obstacle {
  glm::vec3 a{0.0f};  // ends of its long axis on the ground; both the same for a walker
  glm::vec3 b{0.0f};
  glm::vec3 velocity{0.0f};
  float radius = 0.35f;          // [m] around that axis
  float predict_seconds = 1.0f;  // how far ahead its motion is trusted (walkers stop for a cart, vans do not)
};

struct Footprint {
  float half_width = 0.7f;   // [m]
  float half_length = 1.3f;  // [m]
};

// True when the straight stretch from -> to stays on open floor.
using FloorCheck = std::function<bool(glm::vec3 from, glm::vec3 to)>;

struct ArcTrial {
  float steer = 0.0f;
  float free_distance = 0.0f;  // [m] driven before the gap to someone closes (at most the look distance)
  float open_distance = 0.0f;  // [m] the same, or less where the open floor ends first
  float clearance = 0.0f;      // [m] narrowest gap to anyone along the free stretch
  float close_at = 1e9f;       // [m] along the arc where it first passes someone closely
  glm::vec3 end{0.0f};         // where the open stretch ends
};

// Drives `steer` ahead for up to `look` metres, forward (`direction` 1) or backward (-1).
ArcTrial try_arc(const CartState& cart, const Footprint& footprint, float steer, float direction, float look,
                 const std::vector<Obstacle>& obstacles, const FloorCheck& floor);

struct LocalChoice {
  float steer = 0.0f;
  float free_distance = 0.0f;
  float clearance = 0.0f;
  float close_at = 1e9f;
  bool kept_route = true;  // the route's own steer was open enough
};

// The forward arc to drive this frame toward `carrot`, starting from the route's `preferred` steer.
LocalChoice choose_arc(const CartState& cart, const Footprint& footprint, float preferred, glm::vec3 carrot,
                       float look, const std::vector<Obstacle>& obstacles, const FloorCheck& floor);

// The way out backward when the cart is boxed in: the reverse arc with the most room behind.
ArcTrial choose_reverse(const CartState& cart, const Footprint& footprint, float look,
                        const std::vector<Obstacle>& obstacles, const FloorCheck& floor);

}  // namespace app
