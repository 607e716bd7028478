/*
 * Checks when a coroutine sequence started on a component advances, waits and ends. The coroutines
 * append to the component's marks, so a test starts one, ticks the world by fixed steps and reads
 * from marks how far it got. The body runs up to its first wait inside start_sequence, so one mark
 * is there before any tick.
 */
#include <gtest/gtest.h>

#include "tests/support/recorder.h"

namespace {

using engine::SceneObject;
using engine::Sequence;
using engine::World;

class Stepper : public engine::Component {
  MALLCART_COMPONENT(Stepper)
 public:
  std::vector<std::string> marks;
  Sequence GameWait(double t) {
    marks.push_back("start");
    co_await engine::seconds(t);
    marks.push_back("after game wait");
  }
  Sequence RealWait(double t) {
    marks.push_back("start");
    co_await engine::real_seconds(t);
    marks.push_back("after real wait");
  }
  Sequence Frames(int n) {
    for (int i = 0; i < n; ++i) {
      marks.push_back("frame " + std::to_string(i));
      co_await engine::next_frame();
    }
  }
};

struct SequenceTest : ::testing::Test {
  World world;
  // Members initialise in declaration order, so world must stay above object, and object above
  // stepper.
  SceneObject& object = world.create_object("o");
  Stepper& stepper = object.add_component<Stepper>();
};

TEST_F(SequenceTest, FirstStepRunsWhenStarted) {
  stepper.start_sequence(stepper.Frames(3));
  EXPECT_EQ(stepper.marks, (std::vector<std::string>{"frame 0"}));
  world.tick(0.016);
  world.tick(0.016);
  EXPECT_EQ(stepper.marks.size(), 3u);
  // The last pass of the loop waits too, so it takes a third tick to let the coroutine finish.
  world.tick(0.016);
  EXPECT_EQ(world.sequences().running(), 0u);
}

TEST_F(SequenceTest, GameWaitsStandStillAtTimeScaleZeroButRealWaitsGoOn) {
  stepper.start_sequence(stepper.GameWait(0.1));
  world.set_time_scale(0.0);
  for (int i = 0; i < 30; ++i) world.tick(0.02);
  EXPECT_EQ(stepper.marks.size(), 1u) << "game time stands still";
  world.set_time_scale(1.0);
  // Four ticks make 0.08 s of game time, short of the 0.1 s wait; the two after them carry it
  // past.
  for (int i = 0; i < 4; ++i) world.tick(0.02);
  EXPECT_EQ(stepper.marks.size(), 1u);
  world.tick(0.02);
  world.tick(0.02);
  EXPECT_EQ(stepper.marks.back(), "after game wait");

  stepper.marks.clear();
  stepper.start_sequence(stepper.RealWait(0.1));
  world.set_time_scale(0.0);
  for (int i = 0; i < 6; ++i) world.tick(0.02);
  EXPECT_EQ(stepper.marks.back(), "after real wait");
}

TEST_F(SequenceTest, ZeroWaitStillWaitsOneFrame) {
  stepper.start_sequence(stepper.GameWait(0.0));
  EXPECT_EQ(stepper.marks.size(), 1u);
  world.tick(0.016);
  EXPECT_EQ(stepper.marks.size(), 2u);
}

TEST_F(SequenceTest, DeactivatingOrDestroyingTheObjectEndsItsSequences) {
  stepper.start_sequence(stepper.Frames(100));
  world.tick(0.016);
  object.set_active(false);
  object.set_active(true);
  // Counted after reactivation with no tick between, so a later mark could come only from a
  // resumed sequence.
  std::size_t marks = stepper.marks.size();
  for (int i = 0; i < 5; ++i) world.tick(0.016);
  EXPECT_EQ(stepper.marks.size(), marks) << "a reactivated object does not resume an ended sequence";
  EXPECT_EQ(world.sequences().running(), 0u);

  stepper.start_sequence(stepper.Frames(100));
  world.destroy(object);
  world.tick(0.016);
  EXPECT_EQ(world.sequences().running(), 0u);
}

TEST_F(SequenceTest, DisablingTheComponentAloneDoesNotEndItsSequence) {
  stepper.start_sequence(stepper.Frames(3));
  stepper.set_enabled(false);
  world.tick(0.016);
  world.tick(0.016);
  // Frame 0 on the start, frames 1 and 2 while disabled.
  EXPECT_EQ(stepper.marks.size(), 3u);
}

}  // namespace
