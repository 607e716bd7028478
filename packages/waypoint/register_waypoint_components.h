#pragma once
namespace engine {
class ComponentRegistry;
}

namespace pkg {

// WaypointPath, PathMover, AgentMover and MovementAnimator, with the fields scene files may set and the
// operations buttons, events and delayed calls may name.
void register_waypoint_components(engine::ComponentRegistry& registry);

}  // namespace pkg
