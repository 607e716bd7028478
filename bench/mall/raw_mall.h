#pragma once
// The mall's population on the bare libraries, as a yardstick for the game's own frame: a Bullet dynamics
// world with the same bodies, colliders and triggers (count, kind, shape and place taken from a loaded World),
// stepped at the same fixed step, and a Detour crowd with the same walkers and agent parameters on the same
// navmesh, each walker patrolling the destinations its game twin was sent to. It is built as a careful user of
// the libraries would build the game's world: the same Bullet shape for every body (a one-shape kinematic
// body collides through its shape, not through a compound), the same pair filter (collision layers, triggers,
// motions), nothing sleeping, and a crowd of the game's capacity, agent radius bound and avoidance presets.
// Nothing of the engine runs: no components, no behaviours, no transforms; moving bodies simply follow their
// walker, their traffic route or their body, and the step reads the overlapping pairs the way any trigger
// user must.
#include <map>
#include <memory>
#include <optional>
#include <vector>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "engine/physics/body_def.h"
#include "engine/physics/physics_world.h"

namespace engine {
class NavAgent;
class World;
}  // namespace engine

namespace bench {

struct RawPopulation {
  struct Part {
    engine::CollisionShapeDef shape;  // pose relative to the body
  };
  enum class Leader { none, walker, route, body };
  struct Body {
    std::vector<Part> parts;
    engine::BodyMotion motion = engine::BodyMotion::static_body;
    bool trigger = false;
    engine::CollisionFilter filter;  // as the game's simulation holds it
    float mass = 0.0f;
    glm::vec3 position{0.0f};
    glm::quat rotation{1.0f, 0.0f, 0.0f, 0.0f};
    // What a moving body follows, and its pose in the leader's frame.
    Leader leader = Leader::none;
    int leader_index = -1;
    glm::vec3 offset{0.0f};
    glm::quat turn{1.0f, 0.0f, 0.0f, 0.0f};
  };
  struct Walker {
    glm::vec3 position;
    std::vector<glm::vec3> targets;  // patrolled in order, round and round
    float radius, height, speed, acceleration;
    bool avoidance;
  };
  struct Route {
    std::vector<glm::vec3> points;
    bool closed;
    float speed;  // [m/s]
    float start;  // [m] along the route
  };
  std::vector<Body> bodies;  // a leading body comes before its followers
  std::vector<Walker> walkers;
  std::vector<Route> routes;
  void* navmesh = nullptr;  // the World's built mesh (read only); must outlive the RawMall
  // The crowd's focus where the player stood: walkers far from it get the light work, as in the game.
  std::optional<glm::vec3> focus;
  float near_distance = 0.0f;

  int count(engine::BodyMotion motion, bool trigger) const;
};

// Reads the population of `world` (active, enabled colliders, bodies, walkers and traffic routes). `targets`:
// each walker's destinations so far, in order.
RawPopulation capture(const engine::World& world,
                      const std::map<const engine::NavAgent*, std::vector<glm::vec3>>& targets);

class RawMall {
 public:
  static constexpr double kStep = 0.02;  // [s] the engine's fixed physics step

  explicit RawMall(const RawPopulation& population);
  ~RawMall();
  RawMall(const RawMall&) = delete;
  RawMall& operator=(const RawMall&) = delete;

  // One frame of `dt` seconds: the physics steps that fall due, then the crowd.
  void frame(double dt);
  int walkers() const;
  // Walkers whose travel since construction exceeds `metres`.
  int walkers_moved(float metres) const;
  int walkers_sent() const;    // walkers with somewhere to go
  long overlaps_seen() const;  // trigger and contact points read, so the reads cannot be optimised away
  // Pairs the last step saw, counted as the game's simulation counts them (engine::PhysicsStats).
  engine::PhysicsStats stats() const;
  // One physics step with every body where the population put it (nothing follows its leader first).
  void step_in_place();

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace bench
