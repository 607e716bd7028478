#include "app/autopilot/route_driver.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <glm/geometric.hpp>
#include <optional>

#include "engine/nav/nav_agent.h"
#include "engine/nav/nav_mesh.h"
#include "engine/nav/nav_system.h"
#include "engine/physics/collision_shape.h"
#include "engine/physics/rigid_body.h"
#include "engine/scene/components_of.h"
#include "engine/scene/world.h"
#include "packages/vehicle/vehicle_controller.h"

namespace app {

namespace {
// Boxed in this long with no way back either, the cart creeps on at walking pace, as a player nudges through.
constexpr double kLastResortSeconds = 8.0;
constexpr float kCreepSpeed = 1.0f;
constexpr int kWedgedTimes = 3;
// A van's footprint: its long axis (half, less the rounded ends) and half its width with a margin.
constexpr float kVanReach = 1.0f;
constexpr float kVanRadius = 1.1f;
// [m] room the cart wants behind it before backing out, and how far ahead and around it looks for people.
constexpr float kBackOutDistance = 3.0f;
constexpr float kWatchMargin = 6.0f;
// [m] the cart stops this short of the end of the clear stretch ahead.
constexpr float kStopShort = 0.8f;
// [m] how far a turn of the route is moved away from the corner it goes round.
constexpr float kCornerClearance = 2.5f;
}  // namespace

void RouteDriver::reset() {
  route_.clear();
  progress_ = 0;
  has_goal_ = false;
  pushing_since_ = reverse_until_ = waiting_since_ = -1.0;
  stuck_count_ = 0;
}

void RouteDriver::plan(engine::World& world, glm::vec3 from, glm::vec3 goal) {
  route_.clear();
  progress_ = 0;
  planned_at_ = world.clock().real_time;
  auto* nav = world.service<engine::NavSystem>();
  if (engine::NavMesh* mesh = nav ? nav->mesh() : nullptr) {
    engine::NavPath path = mesh->find_path(from, goal);
    if ((path.status == engine::NavPathStatus::complete || path.status == engine::NavPathStatus::partial) &&
        !path.corners.empty()) {
      route_ = path.corners;
      // Navmesh corners hug the corners of walls; a cart is wider than a walker and cuts corners, so each
      // turn is moved out into the open, as far as the mesh allows.
      for (std::size_t i = 1; i + 1 < route_.size(); ++i) {
        glm::vec3 in = route_[i] - route_[i - 1], out = route_[i + 1] - route_[i];
        in.y = out.y = 0.0f;
        if (glm::dot(in, in) < 1e-4f || glm::dot(out, out) < 1e-4f) continue;
        glm::vec3 away = glm::normalize(in) - glm::normalize(out);
        if (glm::dot(away, away) < 1e-4f) continue;
        glm::vec3 target = route_[i] + glm::normalize(away) * kCornerClearance;
        engine::NavRaycastHit hit = mesh->raycast(route_[i], target);
        float reach = hit.hit ? std::max(0.0f, hit.fraction * kCornerClearance - 0.5f) : kCornerClearance;
        route_[i] += glm::normalize(away) * reach;
      }
      // The goal itself may lie just off the walkable area (a bay against a wall): end there all the same.
      if (glm::length(route_.back() - goal) > 0.5f) route_.push_back(goal);
      route_.front() = from;
      return;
    }
  }
  route_ = {from, goal};
}

std::vector<Obstacle> RouteDriver::obstacles_near(engine::World& world, glm::vec3 at, float range) {
  std::vector<Obstacle> out;
  auto near = [&](glm::vec3 p) {
    glm::vec3 d = p - at;
    return std::abs(d.y) < 3.0f && d.x * d.x + d.z * d.z < range * range;
  };
  // The navigation keeps the agents switched on, a few of the scene's many; without it, all are looked at.
  // Their order does not matter: the arcs take the nearest of them.
  auto* nav = world.service<engine::NavSystem>();
  std::vector<engine::NavAgent*> every;
  if (!nav) every = engine::components_of<engine::NavAgent>(world);
  for (engine::NavAgent* agent : nav ? nav->enabled_agents() : every) {
    if (!agent->alive() || !agent->active_and_enabled()) continue;
    glm::vec3 p = agent->object().position();
    if (!near(p)) continue;
    Obstacle o;
    o.a = o.b = p;
    o.velocity = agent->velocity();
    o.radius = agent->radius;
    out.push_back(o);
  }
  // A van's velocity is what it moved since the last frame; vans keep going, so their motion is trusted
  // further ahead than a walker's, who stops for a cart close by.
  const float dt = static_cast<float>(world.clock().delta);
  std::vector<SeenCar> seen;
  for (engine::SceneObject* car : world.find_tagged("TrafficVehicle")) {
    if (!car->active_in_tree()) continue;
    const glm::vec3 p = car->position();
    glm::vec3 velocity{0.0f};
    for (const SeenCar& before : seen_cars_)
      if (before.car.get() == car && dt > 1e-4f) velocity = (p - before.position) / dt;
    seen.push_back({engine::Ref<engine::SceneObject>(car), p});
    if (!near(p)) continue;
    glm::vec3 fwd = car->forward();
    fwd.y = 0.0f;
    if (glm::dot(fwd, fwd) > 1e-6f) fwd = glm::normalize(fwd);
    Obstacle o;
    o.a = p + fwd * kVanReach;
    o.b = p - fwd * kVanReach;
    o.velocity = velocity;
    o.radius = kVanRadius;
    o.predict_seconds = 2.0f;
    out.push_back(o);
  }
  seen_cars_ = std::move(seen);
  return out;
}

bool RouteDriver::back_out(const CartState& state, const std::vector<Obstacle>& obstacles,
                           const FloorCheck& floor, double now) {
  ArcTrial way = choose_reverse(state, footprint_, kBackOutDistance, obstacles, floor);
  if (way.open_distance < 0.8f) return false;
  reverse_until_ = now + tune_.reverse_seconds;
  reverse_steer_ = way.steer;
  reverse_blind_ = false;
  pushing_since_ = waiting_since_ = -1.0;
  planned_at_ = -1e9;  // replan when the reverse ends
  return true;
}

void RouteDriver::drive(engine::World& world, engine::SceneObject& cart, glm::vec3 goal, bool hold) {
  engine::Input& input = world.input();
  auto* controller = cart.find_component<pkg::VehicleController>();
  if (!controller) return;
  const double now = world.clock().real_time;
  speed_ = controller->forward_speed();

  if (hold) {
    input.set_axis("throttle", 0.0f);
    input.set_axis("steer", 0.0f);
    input.set_axis("brake", 1.0f);
    pushing_since_ = -1.0;
    return;
  }
  const glm::vec3 pos = cart.position();
  if (!has_goal_ || glm::length(goal - goal_) > 0.5f) {
    goal_ = goal;
    has_goal_ = true;
    plan(world, pos, goal);
  }
  if (auto* shape = cart.find_component<engine::BoxShape>())
    footprint_ = {shape->size.x * 0.5f, shape->size.z * 0.5f};

  CartState state;
  state.position = pos;
  state.forward = cart.forward();
  state.speed = speed_;
  state.wheel_base = controller->wheel_base;
  state.max_wheel_angle = controller->steer_angle;
  const float a = tune_.brake_deceleration;
  const float look = std::clamp(speed_ * speed_ / (2.0f * a) + 4.0f, 6.0f, 14.0f);
  const std::vector<Obstacle> obstacles = obstacles_near(world, pos, look + kWatchMargin);
  auto* nav = world.service<engine::NavSystem>();
  engine::NavMesh* mesh = nav ? nav->mesh() : nullptr;
  // Open floor is the navmesh, which already keeps a cart's half width from the walls. Close to the goal
  // the floor check is left out: a bay may lie just off the mesh.
  const bool near_goal = glm::length(goal_ - pos) < 8.0f;
  FloorCheck floor;
  if (mesh && !near_goal) {
    // Every arc tried this frame starts its first check at the cart: that start is matched to the mesh once.
    floor = [mesh, at = glm::vec3(0.0f), start = std::optional<engine::NavMesh::Start>()](
                glm::vec3 from, glm::vec3 to) mutable {
      if (!start || std::memcmp(&at, &from, sizeof at) != 0) {
        at = from;
        start = mesh->locate_start(from);
      }
      return !mesh->leaves_mesh(*start, to);
    };
  }

  // Backing off from a wall or a body the cart ran into, while there is room behind.
  if (now < reverse_until_) {
    if (!reverse_blind_ &&
        try_arc(state, footprint_, reverse_steer_, -1.0f, 1.0f, obstacles, nullptr).free_distance < 0.4f) {
      reverse_until_ = -1.0;
    } else {
      input.set_axis("throttle", -1.0f);
      input.set_axis("steer", reverse_steer_);
      input.set_axis("brake", 0.0f);
      return;
    }
  }

  PursuitCommand cmd = pursue(state, route_, progress_, tune_);
  if (now - planned_at_ > tune_.replan_seconds || cmd.off_route > tune_.off_path_replan) {
    plan(world, pos, goal_);
    cmd = pursue(state, route_, progress_, tune_);
  }
  float target = cmd.target_speed;
  // People and vans about: take the arc that runs clear, slow down to stop short of whoever is in it, and
  // pass close to anyone only at a walking pace. Boxed in, wait for them to move; when they stay, back out
  // and come at it again, and only as a last resort nudge on.
  bool boxed_in = false;
  if (!obstacles.empty()) {
    LocalChoice way = choose_arc(state, footprint_, cmd.steer, cmd.carrot, look, obstacles, floor);
    cmd.steer = way.steer;
    if (way.free_distance < look - 0.5f)
      target = std::min(target, std::sqrt(2.0f * a * std::max(way.free_distance - kStopShort, 0.0f)));
    if (way.close_at < look)
      target = std::min(target, std::sqrt(tune_.crowd_speed * tune_.crowd_speed +
                                          2.0f * a * std::max(way.close_at - kStopShort, 0.0f)));
    boxed_in = target < 0.5f;
  }
  if (boxed_in) {
    if (waiting_since_ < 0) waiting_since_ = now;
    const double waited = now - waiting_since_;
    if (waited > tune_.crowd_patience_seconds && std::abs(speed_) < 0.3f &&
        back_out(state, obstacles, floor, now)) {
      input.set_axis("throttle", -1.0f);
      input.set_axis("steer", reverse_steer_);
      input.set_axis("brake", 0.0f);
      return;
    }
    if (waited > kLastResortSeconds) {
      // Nudging on did not free it either: back out regardless, as a player would.
      if (waited > 2.0 * kLastResortSeconds) {
        reverse_until_ = now + tune_.reverse_seconds;
        reverse_steer_ = last_steer_ >= 0.0f ? -1.0f : 1.0f;
        reverse_blind_ = true;
        waiting_since_ = -1.0;
        planned_at_ = -1e9;
      }
      target = std::min(cmd.target_speed, kCreepSpeed);
    }
  } else {
    waiting_since_ = -1.0;
  }
  Pedals pedals = speed_control(speed_, target);

  // Pushing hard without getting anywhere: back off where there is room, and plan again.
  if (pedals.throttle > 0.5f && std::abs(speed_) < 0.4f) {
    if (pushing_since_ < 0) pushing_since_ = now;
    if (now - pushing_since_ > tune_.stuck_seconds) {
      // Turned the other way, so the nose swings off what it ran into, unless someone stands there.
      const float away = last_steer_ >= 0.0f ? -1.0f : 1.0f;
      // Wedged again and again (a walker stands frozen behind a cart pushing against a planter): back out
      // regardless.
      reverse_blind_ = ++stuck_count_ >= kWedgedTimes;
      if (reverse_blind_ ||
          try_arc(state, footprint_, away, -1.0f, kBackOutDistance, obstacles, nullptr).free_distance >=
              0.8f ||
          !back_out(state, obstacles, floor, now)) {
        reverse_until_ = now + tune_.reverse_seconds;
        reverse_steer_ = away;
        pushing_since_ = -1.0;
        planned_at_ = -1e9;
      }
    }
  } else {
    pushing_since_ = -1.0;
    if (std::abs(speed_) > 1.5f) stuck_count_ = 0;
  }
  last_steer_ = cmd.steer;
  input.set_axis("throttle", pedals.throttle);
  input.set_axis("steer", cmd.steer);
  input.set_axis("brake", pedals.brake);
}

}  // namespace app
