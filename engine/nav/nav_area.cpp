#include "engine/nav/nav_area.h"

#include "engine/nav/nav_system.h"
#include "engine/scene/world.h"

namespace engine {

NavMeshSettings NavArea::settings() const {
  NavMeshSettings s;
  s.cell_size = voxel_size;
  s.cell_height = voxel_height;
  s.tile_size = tile_size;
  s.agent_radius = agent_radius;
  s.agent_height = agent_height;
  s.agent_max_climb = agent_climb;
  s.agent_max_slope = agent_slope;
  return s;
}

void NavArea::on_enable() {
  if (NavSystem* nav = world().service<NavSystem>()) nav->mark_geometry_changed();
}

void NavArea::on_disable() { on_enable(); }

}  // namespace engine
