/*
 * Binds names used in scene data to members of the navigation components, so that a registry can
 * fill them by name. Each add call starts the chain for one component type, and the field and op
 * calls after it belong to that type.
 */
#include "engine/nav/register_nav_components.h"

#include "engine/behaviour/registry.h"
#include "engine/nav/nav_agent.h"
#include "engine/nav/nav_area.h"
#include "engine/nav/nav_focus.h"
#include "engine/nav/nav_mesh_box.h"

namespace engine {

void register_nav_components(ComponentRegistry& r) {
  r.add<NavAgent>("NavAgent")
      .field("speed", &NavAgent::speed)
      .field("acceleration", &NavAgent::acceleration)
      .field("turn_speed", &NavAgent::turn_speed)
      .field("stop_distance", &NavAgent::stop_distance)
      .field("radius", &NavAgent::radius)
      .field("height", &NavAgent::height)
      .field("stopped", &NavAgent::stopped)
      .op("clear_route", &NavAgent::clear_route);
  r.add<NavFocus>("NavFocus").field("near_distance", &NavFocus::near_distance);
  // NavArea keeps these values in a nested struct, so a field here takes two member pointers:
  // first settings, then the value inside it. The registered name may differ from the member:
  // voxel_size fills cell_size and agent_climb fills agent_max_climb.
  r.add<NavArea>("NavArea")
      .field("voxel_size", &NavArea::settings, &NavMeshSettings::cell_size)
      .field("voxel_height", &NavArea::settings, &NavMeshSettings::cell_height)
      .field("tile_size", &NavArea::settings, &NavMeshSettings::tile_size)
      .field("agent_radius", &NavArea::settings, &NavMeshSettings::agent_radius)
      .field("agent_height", &NavArea::settings, &NavMeshSettings::agent_height)
      .field("agent_climb", &NavArea::settings, &NavMeshSettings::agent_max_climb)
      .field("agent_slope", &NavArea::settings, &NavMeshSettings::agent_max_slope);
  r.add<NavMeshBox>("NavMeshBox")
      .field("center", &NavMeshBox::center)
      .field("size", &NavMeshBox::size)
      .field("carve", &NavMeshBox::carve);
}

}  // namespace engine
