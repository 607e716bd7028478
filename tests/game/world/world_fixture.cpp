/*
 * Registers component types, builds the world's systems, loads the scene, then ticks once.
 */
#include "tests/game/world/world_fixture.h"

#include "app/register_components.h"
#include "engine/scene/scene_file.h"
#include "engine/setup/world_builder.h"

namespace test {

WorldFixture::WorldFixture(const std::string& scene) {
  app::register_all_components();
  engine::WorldBuilder().physics().navigation().install(world);
  auto data = engine::load_scene(kAssets + "/" + scene, kAssets);
  // A failed load records a test failure and leaves the scene out.
  if (!data) {
    ADD_FAILURE() << data.error().text();
    return;
  }
  world.load_scene_now(*data, data->name, 0);
  world.tick(kFrame);
}

}  // namespace test
