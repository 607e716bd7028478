/*
 * Makes a civilian react to the player: vehicle contacts knock it down, and sensor overlaps change
 * its walking speed. on_contact_enter filters out repeated touches, reads the impact speed and
 * calls vehicle_hit, which counts the hit, raises the alert and starts CivilianHitted to get the
 * figure up again. Movement and animation are changed on the root found by root_of, not on this
 * component's own object. The pair down_ and down_until_ links these steps, marking the time in
 * which further contacts are not new hits.
 */
#include "game/world/civilian_behaviour_script.h"

#include <glm/geometric.hpp>
#include <sstream>

#include "engine/anim/animator.h"
#include "engine/nav/nav_agent.h"
#include "engine/physics/rigid_body.h"
#include "engine/render/model.h"
#include "engine/scene/world.h"
#include "game/gameplay/game_manager.h"
#include "game/gameplay/ui_manager.h"
#include "game/world/world_counters.h"
#include "packages/waypoint/agent_mover.h"
#include "packages/waypoint/movement_animator.h"

namespace game {

namespace {

std::string speed_text(float v) {
  std::ostringstream s;
  s << v;
  return s.str();
}

// Accepts a null object or one without an animator and then does nothing, so callers need not
// check first.
void fire(engine::SceneObject* o, const char* trigger) {
  if (!o) return;
  if (auto* animator = o->find_component<engine::Animator>()) animator->fire(trigger);
}

}  // namespace

void CivilianBehaviourScript::isWalkTrue() { set_root_speed(kWalkSpeed); }

// Writes an absolute speed instead of scaling the current one, so repeated entries do not add up:
// after two of them the agent still has 0.09, and an exit gives it 1.5.
void CivilianBehaviourScript::set_root_speed(float speed) {
  engine::SceneObject* root = root_of(*this);
  if (!root) return;
  if (auto* agent = root->find_component<engine::NavAgent>()) agent->speed = speed;
}

void CivilianBehaviourScript::on_contact_enter(engine::SceneObject& other) {
  if (!other.has_tag("VehiclePlayer")) return;
  engine::RigidBody* body = body_of(other);
  // Without a body there is no impact speed to judge, so the contact is ignored.
  if (!body) return;
  // A cart that brushes past slides round the capsule and touches again; the civilian is still down (or
  // getting up) from the first touch, and one pass is one hit.
  if (down_ && world().clock().real_time < down_until_) {
    if (WorldCounters* counted = world_counters(world())) ++counted->contacts_while_down;
    return;
  }
  // The physics step that reported the contact has already stopped the cart against the capsule; the speed
  // of the hit is the one the cart came in with.
  const float v = glm::length(body->velocity_before_step());
  world().log(speed_text(v));
  if (v > kFastHit) {
    world().log("BBB");
    vehicle_hit(true);
  } else if (v < kFastHit) {
    world().log("AAA");
    vehicle_hit(false);
  }
}

void CivilianBehaviourScript::vehicle_hit(bool fast) {
  if (GameManager* manager = GameManager::instance.get()) ++manager->civilianDeathCount;
  if (WorldCounters* counted = world_counters(world())) {
    ++counted->civilian_hits;
    ++counted->civilians_downed;
  }
  // CivilianHitted clears down_, but the deadline ends the state as well, which matters when that
  // sequence is not started for want of a root. A hit at real time 20.0 turns further contacts
  // away until 23.9.
  down_ = true;
  down_until_ = world().clock().real_time + kGetUpSeconds;
  if (UIManager* ui = UIManager::instance.get())
    if (engine::SceneObject* alert = ui->AlertDg.get()) alert->set_active(true);

  engine::SceneObject* root = root_of(*this);
  // The counts, the down state and the alert have already taken effect; only stopping and
  // animating the figure need the root.
  if (!root) {
    warn_(*this, "root", "CivilianBehaviourScript: " + object().path() + " has no civilian root above it");
    return;
  }
  auto* agent = root->find_component<engine::NavAgent>();
  if (auto* mover = root->find_component<pkg::AgentMover>()) {
    // With a nav agent on the root, the mover is stopped at either speed; without one, only a fast
    // hit stops it.
    if (fast || agent) mover->stop();
  } else if (agent) {
    // A patrolled civilian has no mover to stop; without this it would slide along the floor while lying.
    agent->stopped = true;
  }
  fire(root, "AnyStateToDeath");
  start_sequence(CivilianHitted(engine::Ref<engine::SceneObject>(root)));
}

engine::Sequence CivilianBehaviourScript::CivilianHitted(engine::Ref<engine::SceneObject> obj) {
  co_await engine::real_seconds(kGetUpSeconds);
  // Cleared before the object is tested, so the down state ends even if the figure has gone.
  down_ = false;
  engine::SceneObject* o = obj.get();
  if (!o) co_return;
  // Follows the same preference as vehicle_hit, the mover first and the agent only without one, so
  // that whatever was stopped there is released here.
  if (auto* mover = o->find_component<pkg::AgentMover>()) {
    mover->resume();
  } else if (auto* agent = o->find_component<engine::NavAgent>()) {
    agent->stopped = false;
  }
  fire(o, "DeathToWalk");
}

engine::Sequence CivilianBehaviourScript::CivilianDied(engine::Ref<engine::SceneObject> obj) {
  co_await engine::real_seconds(1.7);
  if (engine::SceneObject* o = obj.get()) o->set_active(false);
}

// Runs in real time, in three stages counted from the start. At 3 s it hides the figure and
// disables its MovementAnimator; at 6 s it fires DeathToWalk, restores the walking speed and shows
// the figure; at 7 s it sets the Speed parameter to 0.2 and clears isDie. After each wait obj is
// tested again, since it may have gone meanwhile.
engine::Sequence CivilianBehaviourScript::GameObjectFalse(engine::Ref<engine::SceneObject> obj) {
  co_await engine::real_seconds(3.0);
  if (!obj) co_return;
  const std::string who = obj->path();
  engine::Ref<engine::Model> body;
  engine::SceneObject* second = obj->child(1);
  if (second) body = engine::Ref<engine::Model>(second->find_component<engine::Model>());
  engine::Ref<pkg::MovementAnimator> driver(obj->find_component<pkg::MovementAnimator>());
  // Records that this run raised isDie, so that the last stage lowers the flag only in that case.
  bool die_set = false;
  // The body renderer on the second child is only the ground shadow; the limbs hang below it. The whole
  // figure goes, and exactly the parts that were drawn come back.
  std::vector<engine::Ref<engine::Model>> hidden;
  if (!body) {
    warn_(*this, "renderer", "CivilianBehaviourScript: " + who + " has no body renderer on its second child");
  } else {
    hide_drawn_parts(*second, hidden);
    if (driver) {
      driver->set_enabled(false);
      driver->isDie = true;
      die_set = true;
    } else {
      warn_(*this, "driver", "CivilianBehaviourScript: " + who + " has no MovementAnimator");
    }
  }

  co_await engine::real_seconds(3.0);
  if (!obj) co_return;
  if (body) {
    fire(obj.get(), "DeathToWalk");
    if (auto* agent = obj->find_component<engine::NavAgent>()) agent->speed = kWalkSpeed;
    // The parts are held as references and tested one by one, because a part may have gone during
    // the wait.
    for (auto& part : hidden)
      if (part) part->set_enabled(true);
    if (driver) driver->set_enabled(true);
  }

  co_await engine::real_seconds(1.0);
  if (!obj) co_return;
  if (auto* animator = obj->find_component<engine::Animator>()) animator->set_float("Speed", 0.2f);
  if (die_set && driver) driver->isDie = false;
  world().log(obj->name());
}

// Walks the figure's whole subtree. It only appends to hidden, so one list gathers the parts from
// every level.
void CivilianBehaviourScript::hide_drawn_parts(engine::SceneObject& figure,
                                               std::vector<engine::Ref<engine::Model>>& hidden) {
  for (engine::Model* part : figure.find_components<engine::Model>()) {
    if (!part->enabled()) continue;
    part->set_enabled(false);
    hidden.emplace_back(part);
  }
  for (const auto& child : figure.children()) hide_drawn_parts(*child, hidden);
}

// Slowing applies only where this object's first child is named AnimCollid; an object without
// children never slows. Entry and exit share this test, so an object that could not slow the
// civilian cannot restore its speed either.
bool CivilianBehaviourScript::slows_for(const engine::SceneObject& other) const {
  const engine::SceneObject* first = object().child(0);
  return first && first->name() == "AnimCollid" &&
         (other.has_tag("VehiclePlayer") || other.has_tag("ThirdPersonPlayer"));
}

void CivilianBehaviourScript::on_sensor_enter(engine::SceneObject& other) {
  if (!slows_for(other)) return;
  if (WorldCounters* counted = world_counters(world())) ++counted->civilians_slowed;
  set_root_speed(kSlowSpeed);
}

void CivilianBehaviourScript::on_sensor_exit(engine::SceneObject& other) {
  if (slows_for(other)) set_root_speed(kWalkSpeed);
}

}  // namespace game
