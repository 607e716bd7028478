#pragma once
// CivilianCollisionDetector: when the player on foot walks into a civilian, the civilian stops, turns to face
// them and punches, then runs off and after a while walks again. The waits are delayed calls in game time,
// so a paused game holds the civilian mid-reaction.
#include "engine/scene/component.h"

namespace engine {
class Animator;
class NavAgent;
}  // namespace engine

namespace game {

class CivilianCollisionDetector : public engine::Component {
  MALLCART_COMPONENT(CivilianCollisionDetector)
 public:
  engine::Ref<engine::Animator> CivilianAnimator;  // the root's state machine when the scene names none
  engine::Ref<engine::Animator> ParentAnimatorController;
  engine::Ref<engine::NavAgent> ParentNavmeshAgent;

  void isRunTrue();
  void isWalkTrue();

  void on_first_frame() override;
  void on_sensor_enter(engine::SceneObject& other) override;

 private:
  void fire(const char* trigger);
};

}  // namespace game
