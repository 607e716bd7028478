#include "engine/nav/nav_agent.h"

#include <algorithm>
#include <cmath>
#include <glm/gtc/quaternion.hpp>

#include "engine/nav/nav_system.h"
#include "engine/scene/world.h"

namespace engine {
namespace {

constexpr float kPi = 3.14159265f;
// [m] a transform that differs this much from where the agent put it was moved by someone else.
constexpr float kMovedElsewhere = 1e-3f;
// [m/s] slower than this the heading is left alone, so a halting walker does not spin on noise.
constexpr float kTurnSpeed = 0.1f;

float finite_or(float v, float fallback) { return std::isfinite(v) ? v : fallback; }

}  // namespace

bool NavAgent::set_destination(glm::vec3 target) {
  return crowd_ && id_ && crowd_->set_destination(id_, target);
}

void NavAgent::clear_route() {
  if (crowd_) crowd_->clear_destination(id_);
}

std::optional<glm::vec3> NavAgent::destination() const {
  return crowd_ ? crowd_->destination(id_) : std::nullopt;
}

float NavAgent::remaining_distance() const { return crowd_ ? crowd_->remaining_distance(id_) : 0.0f; }
bool NavAgent::route_pending() const { return crowd_ && crowd_->route_pending(id_); }
NavPathStatus NavAgent::path_status() const {
  return crowd_ ? crowd_->path_status(id_) : NavPathStatus::none;
}
glm::vec3 NavAgent::velocity() const { return crowd_ ? crowd_->velocity(id_) : glm::vec3{}; }
bool NavAgent::on_mesh() const { return crowd_ && crowd_->contains(id_); }

bool NavAgent::place_at(glm::vec3 position) {
  if (!crowd_ || !crowd_->place_at(id_, position)) return false;
  object().set_position(crowd_->position(id_));
  written_position_ = object().position();
  return true;
}

void NavAgent::on_enable() {
  system_ = world().service<NavSystem>();
  if (!system_) {
    world().log("NavAgent " + object().path() + ": no NavSystem in this world");
    return;
  }
  system_->agent_enabled(*this);
}

void NavAgent::on_disable() {
  if (system_) system_->agent_disabled(*this);
  system_ = nullptr;
}

NavAgentParams NavAgent::params() const {
  const NavAgentParams d;
  NavAgentParams p;
  p.radius = std::max(0.05f, finite_or(radius, d.radius));
  p.height = std::max(0.1f, finite_or(height, d.height));
  p.max_speed = std::max(0.0f, finite_or(speed, d.max_speed));
  p.max_acceleration = std::max(0.0f, finite_or(acceleration, d.max_acceleration));
  p.stop_distance = std::max(0.0f, finite_or(stop_distance, 0.0f));
  return p;
}

void NavAgent::attach_to_crowd(NavCrowd* crowd, NavAgentId id) {
  crowd_ = crowd;
  id_ = id;
  if (!crowd_ || !id_) return;
  applied_ = params();
  crowd_->set_stopped(id_, stopped);
  object().set_position(crowd_->position(id_));  // standing on the mesh from the start
  written_position_ = object().position();
}

void NavAgent::push_to_crowd() {
  if (!crowd_ || !id_) return;
  if (const NavAgentParams p = params(); !(p == applied_)) {
    crowd_->set_params(id_, p);
    applied_ = p;
  }
  crowd_->set_stopped(id_, stopped);
  const glm::vec3 now = object().position();
  if (glm::length(now - written_position_) > kMovedElsewhere) {
    crowd_->place_at(id_, now);
    written_position_ = now;
  }
}

void NavAgent::pull_from_crowd(float dt) {
  if (!crowd_ || !id_) return;
  NavCrowd::Motion m;
  crowd_->motion(id_, m);
  SceneObject& o = object();
  // A walker standing still keeps its pose untouched, so nothing that mirrors poses (the physics world) takes
  // it for moved.
  const bool moved = m.position != pulled_position_ || o.position() != written_position_;
  const glm::vec3 v = m.velocity;
  const bool turning = dt > 0.0f && v.x * v.x + v.z * v.z >= kTurnSpeed * kTurnSpeed;
  glm::quat heading{1.0f, 0.0f, 0.0f, 0.0f};
  if (turning) {
    // Read before the pose is written: the rotation the object keeps is still good, the move would drop it.
    const glm::vec3 f = o.forward();
    const float have = std::atan2(f.x, f.z);
    float turn = std::atan2(v.x, v.z) - have;
    turn = std::remainder(turn, 2.0f * kPi);
    const float step = std::max(0.0f, finite_or(turn_speed, 0.0f)) * kPi / 180.0f * dt;
    turn = std::clamp(turn, -step, step);
    heading = glm::angleAxis(have + turn, glm::vec3(0, 1, 0));
  }
  if (moved && turning)
    o.set_pose(m.position, heading);
  else if (moved)
    o.set_position(m.position);
  else if (turning)
    o.set_rotation(heading);
  if (moved) {
    written_position_ = o.position();
    pulled_position_ = m.position;
  }
}

}  // namespace engine
