#pragma once

namespace engine {

class ComponentRegistry;

// NavAgent, NavArea and NavMeshBox, with their scene fields. The world also needs
// NavSystem::install() for agents to walk.
void register_nav_components(ComponentRegistry& registry);

}  // namespace engine
