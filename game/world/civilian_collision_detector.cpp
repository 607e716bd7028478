/*
 * Plays a civilian's reaction to the player on foot as a chain of delayed calls. The sensor entry
 * stops the agent, turns the root and starts the punch; isRunTrue releases the agent after 1.5 s,
 * and isWalkTrue follows 5 s later, 6.5 s after the entry. The references are looked up on the
 * root in the first frame and tested at each use, because a root may lack an animator or an agent.
 */
#include "game/world/civilian_collision_detector.h"

#include "engine/anim/animator.h"
#include "engine/nav/nav_agent.h"
#include "engine/scene/world.h"
#include "game/world/world_counters.h"
#include "game/world/world_parts.h"

namespace game {

void CivilianCollisionDetector::on_first_frame() {
  engine::SceneObject* root = root_of(*this);
  // Both Parent references are always overwritten by this lookup, unlike CivilianAnimator, which
  // keeps a value that is already set.
  ParentAnimatorController =
      engine::Ref<engine::Animator>(root ? root->find_component<engine::Animator>() : nullptr);
  ParentNavmeshAgent =
      engine::Ref<engine::NavAgent>(root ? root->find_component<engine::NavAgent>() : nullptr);
  // A prefab's scene entry cannot reach this child's fields; the civilian's own state machine is the one
  // that punches unless a scene names another.
  if (!CivilianAnimator) CivilianAnimator = ParentAnimatorController;
}

void CivilianCollisionDetector::on_sensor_enter(engine::SceneObject& other) {
  if (!other.has_tag("ThirdPersonPlayer")) return;
  world().log(other.name());
  if (WorldCounters* counted = world_counters(world())) ++counted->punch_reactions;
  if (ParentNavmeshAgent) ParentNavmeshAgent->stopped = true;
  if (engine::SceneObject* root = root_of(*this)) root->look_at(other.position());
  if (CivilianAnimator) CivilianAnimator->play("CrossPunch");
  fire("WalkToPunch");
  call_later("isRunTrue", 1.5);
}

void CivilianCollisionDetector::isRunTrue() {
  if (ParentNavmeshAgent) ParentNavmeshAgent->stopped = false;
  fire("PunchToRun");
  call_later("isWalkTrue", 5.0);
}

void CivilianCollisionDetector::isWalkTrue() { fire("RunToWalk"); }

void CivilianCollisionDetector::fire(const char* trigger) {
  if (CivilianAnimator) CivilianAnimator->fire(trigger);
}

}  // namespace game
