#include "tests/game/world/world_fixture.h"

#include "app/register_components.h"
#include "engine/scene/scene_file.h"
#include "engine/setup/world_builder.h"

namespace test {

WorldFixture::WorldFixture(const std::string& scene) {
  app::register_all_components();
  engine::WorldBuilder().physics().navigation().install(world);
  std::vector<std::string> errors;
  auto data = engine::read_scene_file(kAssets + "/" + scene, kAssets, errors);
  if (!data || !errors.empty()) {
    ADD_FAILURE() << (errors.empty() ? "no scene" : errors.front());
    return;
  }
  world.load_scene_now(*data, data->name, 0);
  world.tick(kFrame);
}

}  // namespace test
