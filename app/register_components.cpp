#include "app/register_components.h"

#include "engine/audio/register_audio_components.h"
#include "engine/behaviour/registry.h"
#include "engine/ui/register.h"
#include "game/ads/register.h"

namespace app {

void register_all_components() {
  static bool done = false;
  if (done) return;
  done = true;
  auto& registry = engine::ComponentRegistry::global();
  engine::register_ui_components(registry);
  engine::register_audio_components(registry);
  game::register_ads_components(registry);
}

}  // namespace app
