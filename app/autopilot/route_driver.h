#pragma once
// Drives one cart to one goal: plans the route with the scene's navmesh (a straight line where there is no
// mesh), follows it by pure pursuit, threads the people and traffic around it (steering round them, slowing
// near them, stopping short and waiting when boxed in, backing out when they stay), and backs off when it has
// run into something. Works only through the World's input axes "throttle", "steer", "brake".
#include <glm/vec3.hpp>
#include <optional>
#include <vector>

#include "app/autopilot/autopilot_config.h"
#include "app/autopilot/local_planner.h"
#include "app/autopilot/pursuit.h"
#include "engine/base/ref.h"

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
  // The walkers and traffic cars within `range` of the cart, with where they are heading.
  std::vector<Obstacle> obstacles_near(engine::World& world, glm::vec3 at, float range);
  // Starts backing out along the reverse arc with the most room; false when there is none behind either.
  bool back_out(const CartState& state, const std::vector<Obstacle>& obstacles, const FloorCheck& floor,
                double now);

  struct SeenCar {
    engine::Ref<engine::SceneObject> car;
    glm::vec3 position{0.0f};
  };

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
  bool reverse_blind_ = false;
  int stuck_count_ = 0;  // times in a row the cart pushed without moving  // backing out regardless of who is
                         // behind (the last resort)
  Footprint footprint_;
  std::vector<SeenCar> seen_cars_;  // traffic positions last frame, for their velocity
  float last_steer_ = 0.0f;
  float speed_ = 0.0f;
};

}  // namespace app
