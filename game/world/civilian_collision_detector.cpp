#include "game/world/civilian_collision_detector.h"

#include "engine/anim/animator.h"
#include "engine/nav/nav_mesh_agent.h"
#include "engine/scene/world.h"
#include "game/world/world_parts.h"

namespace game {

void CivilianCollisionDetector::on_first_frame() {
  engine::GameObject* root = root_of(*this);
  ParentAnimatorController =
      engine::Ref<engine::Animator>(root ? root->get_component<engine::Animator>() : nullptr);
  ParentNavmeshAgent =
      engine::Ref<engine::NavMeshAgent>(root ? root->get_component<engine::NavMeshAgent>() : nullptr);
  // A prefab's scene entry cannot reach this child's fields; the civilian's own state machine is the one
  // that punches unless a scene names another.
  if (!CivilianAnimator) CivilianAnimator = ParentAnimatorController;
}

void CivilianCollisionDetector::on_trigger_enter(engine::GameObject& other) {
  if (!other.compare_tag("ThirdPersonPlayer")) return;
  world().log(other.name());
  if (ParentNavmeshAgent) ParentNavmeshAgent->isStopped = true;
  if (engine::GameObject* root = root_of(*this)) root->look_at(other.position());
  if (CivilianAnimator) CivilianAnimator->play("CrossPunch");
  set_trigger("WalkToPunch");
  call_later("isRunTrue", 1.5);
}

void CivilianCollisionDetector::isRunTrue() {
  if (ParentNavmeshAgent) ParentNavmeshAgent->isStopped = false;
  set_trigger("PunchToRun");
  call_later("isWalkTrue", 5.0);
}

void CivilianCollisionDetector::isWalkTrue() { set_trigger("RunToWalk"); }

void CivilianCollisionDetector::set_trigger(const char* trigger) {
  if (CivilianAnimator) CivilianAnimator->set_trigger(trigger);
}

}  // namespace game
