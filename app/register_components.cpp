#include "app/register_components.h"

#include "engine/behaviour/registry.h"

namespace app {

void register_all_components() {
  static bool done = false;
  if (done) return;
  done = true;
  [[maybe_unused]] auto& registry = engine::ComponentRegistry::global();
}

}  // namespace app
