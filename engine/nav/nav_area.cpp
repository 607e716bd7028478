/*
 * Tells the NavSystem, if the world has one, that the geometry changed on enabling and disabling.
 */
#include "engine/nav/nav_area.h"

#include "engine/nav/nav_system.h"
#include "engine/scene/world.h"

namespace engine {

void NavArea::on_enable() {
  if (NavSystem* nav = world().service<NavSystem>()) nav->mark_geometry_changed();
}

void NavArea::on_disable() { on_enable(); }

}  // namespace engine
