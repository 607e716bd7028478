#include "app/autopilot/route_driver.h"

#include <algorithm>
#include <cmath>
#include <glm/geometric.hpp>

#include "engine/nav/nav_agent.h"
#include "engine/nav/nav_mesh.h"
#include "engine/nav/nav_system.h"
#include "engine/physics/rigid_body.h"
#include "engine/scene/components_of.h"
#include "engine/scene/world.h"
#include "packages/vehicle/vehicle_controller.h"

namespace app {

namespace {
// After this long waiting for someone who stays in the lane the cart creeps on at walking pace.
constexpr double kPatienceSeconds = 4.0;
constexpr float kCreepSpeed = 1.2f;
// [m] how far a turn of the route is moved away from the corner it goes round.
constexpr float kCornerClearance = 2.5f;
}  // namespace

void RouteDriver::reset() {
  route_.clear();
  progress_ = 0;
  has_goal_ = false;
  pushing_since_ = reverse_until_ = waiting_since_ = -1.0;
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

RouteDriver::Blocker RouteDriver::find_blocker(engine::World& world, const engine::SceneObject& cart) const {
  Blocker best;
  glm::vec3 fwd = cart.forward();
  fwd.y = 0.0f;
  if (glm::dot(fwd, fwd) < 1e-6f) return best;
  fwd = glm::normalize(fwd);
  const glm::vec3 right{fwd.z, 0.0f, -fwd.x};
  const glm::vec3 pos = cart.position();
  auto consider = [&](glm::vec3 p, float extra_width) {
    glm::vec3 d = p - pos;
    float ahead = glm::dot(d, fwd), side = glm::dot(d, right);
    if (ahead <= 0.5f || ahead > tune_.pedestrian_slow_distance || std::abs(d.y) > 3.0f) return;
    if (std::abs(side) > tune_.pedestrian_corridor + extra_width) return;
    if (!best.found || ahead < best.ahead) best = {true, ahead, side, extra_width};
  };
  for (engine::NavAgent* agent : engine::components_of<engine::NavAgent>(world))
    if (agent->active_and_enabled()) consider(agent->object().position(), 0.0f);
  for (engine::SceneObject* car : world.find_tagged("TrafficVehicle"))
    if (car->active_in_tree()) consider(car->position(), 1.0f);
  return best;
}

std::optional<float> RouteDriver::swerve(engine::World& world, const engine::SceneObject& cart,
                                         const CartState& state, const Blocker& b) const {
  auto* nav = world.service<engine::NavSystem>();
  engine::NavMesh* mesh = nav ? nav->mesh() : nullptr;
  if (!mesh) return std::nullopt;
  glm::vec3 fwd = cart.forward();
  fwd.y = 0.0f;
  fwd = glm::normalize(fwd);
  const glm::vec3 right{fwd.z, 0.0f, -fwd.x};
  const float clearance = tune_.pedestrian_corridor + b.width + 0.4f;
  // Pass on the side away from the blocker first; the other side when that one is walled off.
  float first = b.side >= 0.0f ? -1.0f : 1.0f;
  for (float dir : {first, -first}) {
    float lateral = b.side + dir * clearance;
    glm::vec3 aim = state.position + fwd * std::max(b.ahead, 2.5f) + right * lateral;
    glm::vec3 beyond = aim + fwd * 2.0f;
    if (mesh->raycast(state.position, aim).hit || mesh->raycast(aim, beyond).hit) continue;
    std::vector<glm::vec3> detour{state.position, aim, beyond};
    std::size_t progress = 0;
    return pursue(state, detour, progress, tune_).steer;
  }
  return std::nullopt;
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

  // Backing off from a wall or a body the cart ran into.
  if (now < reverse_until_) {
    input.set_axis("throttle", -1.0f);
    input.set_axis("steer", reverse_steer_);
    input.set_axis("brake", 0.0f);
    return;
  }

  CartState state;
  state.position = pos;
  state.forward = cart.forward();
  state.speed = speed_;
  state.wheel_base = controller->wheel_base;
  state.max_wheel_angle = controller->steer_angle;
  PursuitCommand cmd = pursue(state, route_, progress_, tune_);
  if (now - planned_at_ > tune_.replan_seconds || cmd.off_route > tune_.off_path_replan) {
    plan(world, pos, goal_);
    cmd = pursue(state, route_, progress_, tune_);
  }
  float target = cmd.target_speed;
  // Someone in the lane: drive round them where the floor allows, else slow down and stop short of them,
  // creeping on after a while (a walker the cart has come close to stands still).
  if (Blocker b = find_blocker(world, cart); b.found) {
    if (auto steer = swerve(world, cart, state, b)) {
      cmd.steer = *steer;
      target = std::min(target, tune_.corner_speed);
      waiting_since_ = -1.0;
    } else {
      float span = std::max(tune_.pedestrian_slow_distance - tune_.pedestrian_stop_distance, 0.1f);
      float v = b.ahead <= tune_.pedestrian_stop_distance
                    ? 0.0f
                    : tune_.corner_speed * std::min(1.0f, (b.ahead - tune_.pedestrian_stop_distance) / span) + 0.5f;
      target = std::min(target, v);
      if (target < 0.6f) {
        if (waiting_since_ < 0) waiting_since_ = now;
        if (now - waiting_since_ > kPatienceSeconds) target = std::min(cmd.target_speed, kCreepSpeed);
      }
    }
  } else {
    waiting_since_ = -1.0;
  }
  Pedals pedals = speed_control(speed_, target);

  // Pushing hard without getting anywhere: back off, turned the other way, and plan again.
  if (pedals.throttle > 0.5f && std::abs(speed_) < 0.4f) {
    if (pushing_since_ < 0) pushing_since_ = now;
    if (now - pushing_since_ > tune_.stuck_seconds) {
      reverse_until_ = now + tune_.reverse_seconds;
      reverse_steer_ = last_steer_ >= 0.0f ? -1.0f : 1.0f;
      pushing_since_ = -1.0;
      planned_at_ = -1e9;  // replan when the reverse ends
    }
  } else {
    pushing_since_ = -1.0;
  }
  last_steer_ = cmd.steer;
  input.set_axis("throttle", pedals.throttle);
  input.set_axis("steer", cmd.steer);
  input.set_axis("brake", pedals.brake);
}

}  // namespace app
