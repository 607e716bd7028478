// The counts soak runs read to tell a leak: live objects, delayed calls still to run, running sequences.
#include <gtest/gtest.h>

#include <utility>

#include "engine/time/sequence.h"
#include "tests/support/recorder.h"

namespace {

// Waits a full second while the test ticks 0.016, so a count falling to 0 cannot come from a
// sequence that ran to its end.
engine::Sequence wait_a_second() { co_await engine::seconds(1.0); }

TEST(WorldCounts, ObjectsCountUntilTheyAreFreedAtTheEndOfTheFrame) {
  engine::World world;
  engine::SceneObject& root = world.create_object("Root");
  // add_child returns the child, so B hangs below A. With Root and Other that makes four objects,
  // and destroying Root takes three of them.
  root.add_child("A").add_child("B");
  world.create_object("Other");
  EXPECT_EQ(world.object_count(), 4u);
  world.destroy(root);
  EXPECT_EQ(world.object_count(), 4u) << "removed at the end of the frame";
  world.tick(0.016);
  EXPECT_EQ(world.object_count(), 1u);
}

TEST(WorldCounts, PendingCallsLeaveOutCancelledOnesAndThoseOfDestroyedComponents) {
  test::register_test_components();
  engine::World world;
  auto& a = world.create_object("A").add_component<test::Recorder>();
  auto& b = world.create_object("B").add_component<test::Recorder>();
  a.call_later("Ping", 5.0);
  a.call_repeating("Ping", 1.0, 1.0);
  b.call_later("Ping", 5.0);
  EXPECT_EQ(world.delayed_calls().pending_count(), 3u);
  // Cancelling by name takes both the single and the repeating call of a, and leaves b's call of
  // the same name: 3 goes down to 1.
  a.cancel_calls("Ping");
  EXPECT_EQ(world.delayed_calls().pending_count(), 1u);
  world.destroy(b.object());
  EXPECT_EQ(world.delayed_calls().pending_count(), 0u) << "a destroyed target reads empty at once";
  // Freeing the object must not take its call off the count a second time.
  world.tick(0.016);
  EXPECT_EQ(world.delayed_calls().pending_count(), 0u);
}

TEST(WorldCounts, SequencesCountWhileTheyWaitAndStopWithTheirObject) {
  test::register_test_components();
  engine::World world;
  auto& a = world.create_object("A").add_component<test::Recorder>();
  a.start_sequence(wait_a_second());
  a.start_sequence(wait_a_second());
  EXPECT_EQ(std::as_const(world).sequences().running(), 2u);
  a.object().set_active(false);
  world.tick(0.016);
  EXPECT_EQ(std::as_const(world).sequences().running(), 0u);
}

TEST(WorldCounts, ALongLogKeepsItsFirstAndLatestLinesAndTheSinkSeesAll) {
  engine::World world;
  std::size_t sunk = 0;
  world.set_log_sink([&sunk](const std::string&) { ++sunk; });
  // Three lines more than the log holds, so exactly three fall out between the first part and the
  // latest part.
  const std::size_t total = engine::World::kLogFirstKept + engine::World::kLogLatestKept + 3;
  for (std::size_t i = 0; i < total; ++i) world.log("line " + std::to_string(i));
  const auto& kept = world.log_lines();
  ASSERT_EQ(kept.size(), engine::World::kLogFirstKept + engine::World::kLogLatestKept);
  EXPECT_EQ(world.log_lines_omitted(), 3u);
  EXPECT_EQ(sunk, total);
  EXPECT_EQ(kept.front(), "line 0");
  EXPECT_EQ(kept[engine::World::kLogFirstKept], "line " + std::to_string(engine::World::kLogFirstKept + 3));
  EXPECT_EQ(kept.back(), "line " + std::to_string(total - 1));
}

}  // namespace
