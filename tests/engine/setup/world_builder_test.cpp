/*
 * Builds one World with several services and one with none, and checks what each hands out when
 * asked by type.
 */
#include "engine/setup/world_builder.h"

#include <gtest/gtest.h>

#include "engine/audio/audio_system.h"
#include "engine/audio/silent_audio_backend.h"
#include "engine/nav/nav_system.h"
#include "engine/physics/physics_system.h"

namespace {

struct Clock {
  int ticks = 0;
};

TEST(WorldBuilder, PutsInWhatWasAskedForAndLendsTheServices) {
  Clock lent;
  auto world = engine::WorldBuilder().service(&lent).audio().navigation().physics({0, -1.62f, 0}).build();
  // The same address comes back: the World borrows the caller's object, so lent is declared first
  // and outlives it.
  EXPECT_EQ(world->service<Clock>(), &lent);
  ASSERT_NE(world->service<engine::PhysicsSystem>(), nullptr);
  // One physics system answers to both types, so callers of either work on the same simulation.
  EXPECT_EQ(world->service<engine::Physics>(), world->service<engine::PhysicsSystem>());
  EXPECT_NE(world->service<engine::NavSystem>(), nullptr);
  ASSERT_NE(world->service<engine::AudioSystem>(), nullptr);
  EXPECT_NE(dynamic_cast<engine::SilentAudioBackend*>(&world->service<engine::AudioSystem>()->backend()),
            nullptr)
      << "no backend given: silent";

  // A service nobody asked for reads as null instead of being made on demand.
  auto bare = engine::WorldBuilder().build();
  EXPECT_EQ(bare->service<engine::PhysicsSystem>(), nullptr);
  EXPECT_EQ(bare->service<engine::NavSystem>(), nullptr);
  EXPECT_EQ(bare->service<engine::AudioSystem>(), nullptr);
}

}  // namespace
