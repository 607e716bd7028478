#pragma once
// CiviliansPointScript: patrols a civilian's navigation agent over a list of points, the alternative to the
// waypoint package's agent mover. MoveTowardsDestin is a second, direct way to move an object along points
// without navigation.
#include <vector>

#include "engine/scene/component.h"
#include "game/world/world_parts.h"

namespace engine {
class Animator;
class NavAgent;
}  // namespace engine

namespace game {

class CiviliansPointScript : public engine::Component {
  MALLCART_COMPONENT(CiviliansPointScript)
 public:
  std::vector<engine::Ref<engine::SceneObject>> destinationPoints;
  engine::Ref<engine::NavAgent> CivilianNavmeshAgent;
  engine::Ref<engine::Animator> CivilianAnimator;
  float distanceBetweenplayerAndPoint = 0.0f;
  int destinationPointsCount = 0;
  bool updateController = true;
  int listLength = 0;
  std::vector<engine::Ref<engine::SceneObject>> Destinations;
  float speed = 0.0f;  // [m/s] of MoveTowardsDestin
  int destinCount = 0;
  float step = 0.0f;
  float dist = 0.0f;
  bool funcCall = false;

  void SetDestinPoints();
  void MoveTowardsDestin();

  void on_first_frame() override;
  void on_frame() override;

 private:
  WarnOnce warn_;
};

}  // namespace game
