/*
 * Ties the type, field and operation names used in data to the C++ members behind them. The
 * strings stand apart from the identifiers: renaming a member leaves existing data valid, while
 * changing a string breaks whatever still uses the old one.
 */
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
      .field("turn_speed", &PathMover::turn_speed)
      .field("loop", &PathMover::loop)
      .field("look_ahead", &PathMover::look_ahead)
      .op("pause", &PathMover::pause)
      .op("resume", &PathMover::resume);
  // Both movers register a "resume", but this one takes no argument, while PathMover's takes a
  // delay in seconds.
  registry.add<AgentMover>("AgentMover")
      .field("path", &AgentMover::path)
      .field("move_speed", &AgentMover::move_speed)
      .field("loop", &AgentMover::loop)
      .field("start_at_closest", &AgentMover::start_at_closest)
      .field("wait_at_points", &AgentMover::wait_at_points)
      .field("reach_distance", &AgentMover::reach_distance)
      .op("stop", &AgentMover::stop)
      .op("resume", &AgentMover::resume);
  // The measured speed and cached references are run-time state, so they are not registered.
  registry.add<MovementAnimator>("MovementAnimator").field("isDie", &MovementAnimator::isDie);
}

}  // namespace pkg
