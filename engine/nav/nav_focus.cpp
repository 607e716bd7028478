#include "engine/nav/nav_focus.h"

#include <algorithm>

#include "engine/nav/nav_system.h"
#include "engine/scene/world.h"

namespace engine {

// on_frame runs before the crowd moves, so the walkers are judged by where the player is this frame.
void NavFocus::on_enable() { on_frame(); }

void NavFocus::on_frame() {
  if (auto* nav = world().service<NavSystem>()) nav->set_focus(object().position(), std::max(0.0f, near_distance));
}

void NavFocus::on_disable() {
  if (auto* nav = world().service<NavSystem>()) nav->set_focus(std::nullopt);
}

}  // namespace engine
