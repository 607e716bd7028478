/*
 * Hands a scene box to the navmesh input as an obstacle, a floor plane or a solid box, and reports
 * to the navigation service when a box is switched on or off.
 */
#include "engine/nav/nav_mesh_box.h"

#include "engine/nav/nav_geometry.h"
#include "engine/nav/nav_system.h"
#include "engine/scene/world.h"

namespace engine {

void NavMeshBox::add_to(NavGeometry& geometry) const {
  const glm::mat4 m = object().world_matrix();
  // Tested before the size, so a flat box with `carve` set becomes an obstacle, not a floor.
  if (carve) {
    geometry.add_obstacle_box(m, center, size);
  } else if (size.y == 0.0f) {
    geometry.add_plane(m, center, {size.x, size.z});
  } else {
    geometry.add_box(m, center, size);
  }
}

void NavMeshBox::on_enable() {
  if (NavSystem* nav = world().service<NavSystem>()) nav->mark_geometry_changed();
}

void NavMeshBox::on_disable() { on_enable(); }

}  // namespace engine
