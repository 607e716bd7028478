#include "app/interface_actions.h"

#include "engine/scene/world.h"

namespace app {

bool press_button_by_path(engine::World& world, const std::string& path) {
  return world.find(path) != nullptr && false;
}

}  // namespace app
