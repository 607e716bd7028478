/*
 * Moves along a list of points in either of two ways. on_frame calls SetDestinPoints, which sends
 * the nav agent to the current point, advances the index on arrival and wraps round.
 * MoveTowardsDestin uses its own list and index, moves this object one step per call and ends at
 * the last point.
 */
#include "game/world/civilians_point_script.h"

#include <glm/geometric.hpp>

#include "engine/base/euler.h"
#include "engine/nav/nav_agent.h"
#include "engine/scene/world.h"

namespace game {

void CiviliansPointScript::on_first_frame() {
  destinCount = 0;
  destinationPointsCount = 0;
  funcCall = true;
  updateController = true;
  listLength = static_cast<int>(destinationPoints.size());
}

void CiviliansPointScript::on_frame() {
  if (updateController) SetDestinPoints();
}

void CiviliansPointScript::SetDestinPoints() {
  engine::NavAgent* agent = CivilianNavmeshAgent.get();
  if (!agent) {
    warn_(*this, "agent", "CiviliansPointScript: " + object().path() + " has no CivilianNavmeshAgent");
    return;
  }
  const int last = static_cast<int>(destinationPoints.size()) - 1;
  // With three points last is 2, so index 3 wraps to 0. An empty list gives last as -1, so index 0
  // also lands here and no element is read.
  if (destinationPointsCount > last) {
    destinationPointsCount = 0;
  } else if (engine::SceneObject* point =
                 destinationPoints[static_cast<std::size_t>(destinationPointsCount)].get()) {
    // Set again on every pass, so a point that moves is followed.
    agent->set_destination(point->position());
  }
  distanceBetweenplayerAndPoint = agent->remaining_distance();
  if (distanceBetweenplayerAndPoint < 1.0f) ++destinationPointsCount;
}

void CiviliansPointScript::MoveTowardsDestin() {
  // Without a wrap-around there is nothing to head for once the last point is passed.
  if (destinCount < 0 || destinCount >= static_cast<int>(Destinations.size())) return;
  engine::SceneObject* point = Destinations[static_cast<std::size_t>(destinCount)].get();
  if (!point) return;
  step = speed * static_cast<float>(world().clock().delta);
  const glm::vec3 here = object().position();
  const glm::vec3 target = point->position();
  const glm::vec3 to = target - here;
  const float gap = glm::length(to);
  // Lands on the target instead of overshooting: a gap of 0.3 with a step of 0.5 ends on it, while
  // a gap of 2 advances by 0.5.
  object().set_position(gap <= step || gap == 0.0f ? target : here + to / gap * step);

  const glm::quat own = object().rotation();
  const glm::quat theirs = point->rotation();
  object().set_local_rotation(object().local_rotation() * engine::quat_from_euler_degrees({own.x, theirs.y, own.x}));

  // Measured after the move, so an arrival advances the index in the same call.
  dist = glm::length(point->position() - object().position());
  if (dist < 1.0f) ++destinCount;
}

}  // namespace game
