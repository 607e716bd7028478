/*
 * Turns a component's voxel and agent values into NavMeshSettings and, whenever the component is
 * switched on or off, asks the world's NavSystem, if there is one, for a rebuild.
 */
#include "engine/nav/nav_mesh_surface.h"

#include "engine/nav/nav_system.h"
#include "engine/scene/world.h"

namespace engine {

NavMeshSettings NavMeshSurface::settings() const {
  NavMeshSettings s;
  s.cell_size = voxelSize;
  s.cell_height = voxelHeight;
  s.tile_size = tileSize;
  s.agent_radius = agentRadius;
  s.agent_height = agentHeight;
  s.agent_max_climb = agentClimb;
  s.agent_max_slope = agentSlope;
  return s;
}

void NavMeshSurface::on_enable() {
  if (NavSystem* nav = world().service<NavSystem>()) nav->mark_geometry_changed();
}

void NavMeshSurface::on_disable() { on_enable(); }

}  // namespace engine
