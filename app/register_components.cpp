/*
 * Hands the one global component registry to a registration function per module, those of the
 * engine first, then the packages, then the game. A static flag remembers that this has happened,
 * so a repeated call returns at once and leaves the registry as it is.
 */
#include "app/register_components.h"

#include "engine/anim/register_anim_components.h"
#include "engine/audio/register_audio_components.h"
#include "engine/behaviour/registry.h"
#include "engine/nav/register_nav_components.h"
#include "engine/physics/physics_components.h"
#include "engine/render/register_render_components.h"
#include "engine/ui/register.h"
#include "game/ads/register.h"
#include "game/gameplay/register.h"
#include "game/menus/register.h"
#include "game/world/register.h"
#include "game/template/register.h"
#include "packages/navmarker/navigation_marker.h"
#include "packages/vehicle/register_vehicle_components.h"
#include "packages/waypoint/register_waypoint_components.h"

namespace app {

void register_all_components() {
  static bool done = false;
  if (done) return;
  // Set before the registrations run, so a call made from inside one of them would return early
  // instead of starting the list again.
  done = true;
  auto& registry = engine::ComponentRegistry::global();
  engine::register_ui_components(registry);
  engine::register_audio_components(registry);
  engine::register_physics_components(registry);
  engine::register_nav_components(registry);
  engine::register_anim_components(registry);
  engine::register_render_components(registry);
  pkg::register_navmarker_components(registry);
  pkg::register_vehicle_components(registry);
  pkg::register_waypoint_components(registry);
  game::register_ads_components(registry);
  game::register_gameplay_components(registry);
  game::register_menus_components(registry);
  game::register_world_components(registry);
  game::register_template_components(registry);
}

}  // namespace app
