#include "tests/game/world/world_fixture.h"

#include "app/register_components.h"
#include "engine/nav/nav_system.h"
#include "engine/physics/physics_system.h"
#include "engine/scene/scene_file.h"

namespace test {

WorldFixture::WorldFixture(const std::string& scene) {
  app::register_all_components();
  engine::install_physics(world);
  engine::NavSystem::install(world);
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
