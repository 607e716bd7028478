#pragma once
// Drives one cart to one goal: plans the route with the scene's navmesh (a straight line where there is no
// mesh), follows it by pure pursuit, slows and waits for people and traffic in its lane, and backs off when
// it has run into something. Works only through the World's input axes "throttle", "steer", "brake".
#include <glm/vec3.hpp>
#include <optional>
#include <vector>

#include "app/autopilot/autopilot_config.h"
#include "app/autopilot/pursuit.h"
#include "engine/scene/ref.h"

namespace engine {
class SceneObject;
class World;
}  // namespace engine

namespace app {

class RouteDriver {
 public:
  explicit RouteDriver(DrivingTune tune) : tune_(tune) {}

  // One frame of driving `cart` (its object carries the VehicleController) toward `goal`. With `hold`, the
  // cart brakes to a stop where it is instead.
  void drive(engine::World& world, engine::SceneObject& cart, glm::vec3 goal, bool hold);
  // Forget the route (new goal, new scene).
  void reset();

  const std::vector<glm::vec3>& route() const { return route_; }
  float speed() const { return speed_; }

 private:
  void plan(engine::World& world, glm::vec3 from, glm::vec3 goal);
  struct Blocker {
    bool found = false;
    float ahead = 0.0f;  // [m] along the heading
    float side = 0.0f;   // [m] to the right of the cart's centre line
    float width = 0.0f;  // [m] extra half width (a van is wider than a walker)
  };
  // The nearest walker or traffic car in the lane ahead.
  Blocker find_blocker(engine::World& world, const engine::SceneObject& cart) const;
  // A steer that passes `b` on its freer side, or nothing when neither side is open on the navmesh.
  std::optional<float> swerve(engine::World& world, const engine::SceneObject& cart, const CartState& state,
                              const Blocker& b) const;

  DrivingTune tune_;
  std::vector<glm::vec3> route_;
  std::size_t progress_ = 0;
  glm::vec3 goal_{0.0f};
  bool has_goal_ = false;
  double planned_at_ = -1e9;
  double pushing_since_ = -1.0;  // real time the cart started pushing without moving
  double reverse_until_ = -1.0;
  double waiting_since_ = -1.0;  // real time the cart started waiting for someone in its lane
  float reverse_steer_ = 0.0f;
  float last_steer_ = 0.0f;
  float speed_ = 0.0f;
};

}  // namespace app
