#include "engine/anim/register_anim_components.h"

#include "engine/anim/animator.h"
#include "engine/behaviour/registry.h"
#include "engine/scene/json_file.h"

namespace engine {

namespace {
// The controller file is named relative to the assets folder and must stay inside it.
std::string asset_file(const std::string& path) {
  return path.empty() ? std::string() : asset_path_error(path, "");
}
}  // namespace

void register_anim_components(ComponentRegistry& r) {
  r.add<Animator>("Animator")
      .checked_field("graph", &Animator::graph, asset_file)
      .field("speed", &Animator::speed)
      .op("fire", &Animator::fire)
      .op("clear", &Animator::clear)
      .op("play", &Animator::play);
}

}  // namespace engine
