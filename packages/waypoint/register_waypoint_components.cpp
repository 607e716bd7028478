#include "packages/waypoint/register_waypoint_components.h"

#include "engine/behaviour/registry.h"
#include "packages/waypoint/agent_mover.h"
#include "packages/waypoint/movement_animator.h"
#include "packages/waypoint/path_mover.h"
#include "packages/waypoint/waypoint_path.h"

namespace pkg {

void register_waypoint_components(engine::ComponentRegistry& registry) {
  registry.add<WaypointPath>("WaypointPath").field("loop", &WaypointPath::loop);
  registry.add<PathMover>("PathMover")
      .field("path", &PathMover::path)
      .field("speed", &PathMover::speed)
      .field("turnSpeed", &PathMover::turnSpeed)
      .field("loop", &PathMover::loop)
      .field("lookAhead", &PathMover::lookAhead)
      .op("Pause", &PathMover::Pause)
      .op("Resume", &PathMover::Resume)
      .op("SetEnabled", &PathMover::SetEnabled);
  registry.add<AgentMover>("AgentMover")
      .field("path", &AgentMover::path)
      .field("moveSpeed", &AgentMover::moveSpeed)
      .field("loop", &AgentMover::loop)
      .field("startAtClosest", &AgentMover::startAtClosest)
      .field("waitAtPoints", &AgentMover::waitAtPoints)
      .field("reachDistance", &AgentMover::reachDistance)
      .op("Stop", &AgentMover::Stop)
      .op("Resume", &AgentMover::Resume);
  registry.add<MovementAnimator>("MovementAnimator").field("isDie", &MovementAnimator::isDie);
}

}  // namespace pkg
