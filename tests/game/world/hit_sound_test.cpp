// A cart driven into a walker of the mall-world fixture: the hit the civilian counts is heard once.
#include "engine/audio/sound_emitter.h"
#include "game/gameplay/game_manager.h"
#include "game/gameplay/play_sounds.h"
#include "packages/vehicle/vehicle_controller.h"
#include "tests/game/world/world_fixture.h"

namespace {

// Drives the fixture's cart into a walker and compares the civilian count with the number of times
// the hit sound was played.
TEST(HitSound, ACartDrivenIntoAWalkerIsHeardOnce) {
  test::WorldFixture f;
  engine::SceneObject& holder = f.world.create_object("PlaySounds");
  // The holder stays inactive while emitter and script are put together, so both are fully set up
  // when it is switched on.
  holder.set_active(false);
  auto& thump = holder.add_child("HitSound").add_component<engine::SoundEmitter>();
  thump.clip = "shopper_hit";
  thump.autoplay = false;
  holder.add_component<game::PlaySounds>().hitSound = &thump;
  holder.set_active(true);
  f.world.tick(test::WorldFixture::kFrame);

  auto& cart = f.get<pkg::VehicleController>("PlayerCart");
  cart.set_input(1, 0, 0);
  for (int i = 0; i < 60 * 8 && game::GameManager::instance->civilianDeathCount == 0; ++i)
    f.world.tick(test::WorldFixture::kFrame);
  cart.set_input(0, 0, 1);
  ASSERT_EQ(game::GameManager::instance->civilianDeathCount, 1) << "the cart reached the walker";
  // One more second gives repeated contacts time to play the sound again.
  f.run(1.0);
  EXPECT_EQ(thump.play_count(), 1);
}

}  // namespace
