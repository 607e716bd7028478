/*
 * Checks the "Speed" value that a driver component writes into an animator each frame. With a
 * NavAgent on the object the value follows the agent's velocity; without one it follows how fast
 * the object itself moves. Both cases let the world run, then read the animator back.
 */
#include "packages/waypoint/movement_animator.h"

#include <gtest/gtest.h>

#include "packages/waypoint/path_mover.h"
#include "walker_world.h"

namespace {

using waypoint_test::kFrame;
using waypoint_test::lay_path;
using waypoint_test::run;
using waypoint_test::WalkerWorld;

// Drops the vertical part, so only movement over the ground counts.
float flat_speed(const engine::NavAgent& agent) {
  glm::vec3 v = agent.velocity();
  v.y = 0;
  return glm::length(v);
}

TEST(MovementAnimator, FeedsTheAgentsSpeedUntilIsDieOrDisabled) {
  WalkerWorld w(/*animated=*/true);
  ASSERT_TRUE(w.animator->loaded()) << (w.world.log_lines().empty() ? "" : w.world.log_lines().back());
  run(w.world, 2.0);
  EXPECT_NEAR(w.animator->get_float("Speed"), 3.0f, 0.3f) << "walking at the mover's speed";
  EXPECT_NEAR(w.animator->get_float("Speed"), flat_speed(*w.agent), 0.3f);  // one frame apart
  EXPECT_EQ(w.driver->fed_speed(), w.animator->get_float("Speed"));

  w.driver->isDie = true;
  // A marker value far from the 3 m/s walk: if the driver still wrote, it would be overwritten
  // within the second that follows.
  w.animator->set_float("Speed", 0.2f);
  run(w.world, 1.0);
  EXPECT_EQ(w.animator->get_float("Speed"), 0.2f) << "a fallen civilian keeps its pose";
  w.driver->isDie = false;
  w.world.tick(kFrame);
  EXPECT_GT(w.animator->get_float("Speed"), 2.0f);

  w.driver->set_enabled(false);
  w.animator->set_float("Speed", 0.2f);
  run(w.world, 1.0);
  EXPECT_EQ(w.animator->get_float("Speed"), 0.2f) << "a disabled driver feeds nothing";
  w.driver->set_enabled(true);

  // Speed still holds the 0.2 marker here, so a reading below 0.05 also proves that the re-enabled
  // driver writes again.
  w.mover->stop();
  run(w.world, 1.0);
  EXPECT_LT(w.animator->get_float("Speed"), 0.05f) << "standing";
}

TEST(MovementAnimator, WithoutAnAgentFeedsHowFastTheObjectMoves) {
  engine::World world(WalkerWorld::settings());
  // At 4 m/s the car covers only a few metres of these 100, so neither an end nor a corner
  // disturbs the speed.
  pkg::WaypointPath& path = lay_path(world, "Path", {{0, 0, 0}, {100, 0, 0}});
  engine::SceneObject& car = world.create_object("Car");
  car.set_active(false);
  auto& animator = car.add_component<engine::Animator>();
  animator.graph = "anim/civilian.json";
  auto& mover = car.add_component<pkg::PathMover>();
  mover.path = engine::Ref<pkg::WaypointPath>(&path);
  mover.speed = 4.0f;
  auto& driver = car.add_component<pkg::MovementAnimator>();
  car.set_active(true);
  run(world, 1.0);
  EXPECT_NEAR(animator.get_float("Speed"), 4.0f, 1e-3f);

  // With game time frozen the car does not move, and a speed worked out from that would be zero or
  // undefined. A pause of the mover, further down, does bring it to zero.
  world.set_time_scale(0.0);
  run(world, 0.5);
  EXPECT_NEAR(driver.fed_speed(), 4.0f, 1e-3f) << "a paused game keeps the last speed";
  world.set_time_scale(1.0);
  mover.pause();
  run(world, 0.5);
  EXPECT_EQ(animator.get_float("Speed"), 0.0f);
}

}  // namespace
