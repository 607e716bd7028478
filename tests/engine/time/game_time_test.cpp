// Waits, delayed calls and the clock end on the first frame whose time is at or after the time due, at any
// frame rate, and chains of short waits keep their stated rate.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "tests/support/recorder.h"

namespace {

using engine::Clock;
using engine::Sequence;
using engine::World;

class Waiter : public engine::Component {
  MALLCART_COMPONENT(Waiter)
 public:
  std::vector<double> woke;  // clock time (game or real) of each resumption
  static engine::WaitAwaiter wait(double t, bool real) { return real ? engine::real_seconds(t) : engine::seconds(t); }
  double now(bool real) const { return real ? world().clock().real_time : world().clock().time; }
  Sequence Once(double t, bool real) {
    co_await wait(t, real);
    woke.push_back(now(real));
  }
  Sequence Chain(double t, int count, bool real) {
    for (int i = 0; i < count; ++i) {
      co_await wait(t, real);
      woke.push_back(now(real));
    }
  }
  int pings = 0;
  std::vector<double> ping_times;
  void Ping() {
    ++pings;
    ping_times.push_back(world().clock().time);
  }
};

void register_waiter() {
  auto& r = engine::ComponentRegistry::global();
  if (!r.find("Waiter")) r.add<Waiter>("Waiter").op("Ping", &Waiter::Ping);
}

constexpr int kRates[] = {10, 30, 50, 60, 64, 144};
constexpr double kWaits[] = {0.04, 0.1, 0.25, 0.5, 1.0, 1.5, 2.5, 3.5, 4.5, 6.0, 60.0};

// The first frame time at or after `due` when frames of 1/fps start at frame 1.
double first_frame_at_or_after(double due, int fps) {
  const double frames = std::ceil(due * fps - 1e-6);
  return frames / fps;
}

TEST(GameTime, SixtyFramesOfOneSixtiethMakeExactlyOneSecond) {
  for (int fps : kRates) {
    World world;
    for (int i = 0; i < fps * 100; ++i) world.tick(1.0 / fps);
    EXPECT_EQ(world.clock().time, 100.0) << fps << " fps";
    EXPECT_EQ(world.clock().real_time, 100.0) << fps << " fps";
    EXPECT_EQ(world.clock().physics_time, 100.0) << fps << " fps";
  }
}

// Every wait, of either clock, and every delayed call ends on the first frame at or after it is due, never
// one frame later.
TEST(GameTime, AWaitEndsOnTheFirstFrameAtOrAfterItsTimeAtEveryFrameRate) {
  register_waiter();
  for (int fps : kRates)
    for (double t : kWaits)
      for (int kind = 0; kind < 3; ++kind) {
        SCOPED_TRACE(std::to_string(fps) + " fps, " + std::to_string(t) + " s, " +
                     (kind == 0 ? "game wait" : kind == 1 ? "real wait" : "delayed call"));
        World world;
        world.tick(1.0 / fps);  // started inside a frame, as from a behaviour's first frame
        const double start = world.clock().time;
        Waiter& w = world.create_object("w").add_component<Waiter>();
        if (kind == 2)
          w.call_later("Ping", t);
        else
          w.start_sequence(w.Once(t, kind == 1));
        const int limit = static_cast<int>((t + 1.0) * fps);
        for (int i = 0; i < limit && w.woke.empty() && w.ping_times.empty(); ++i) world.tick(1.0 / fps);
        const std::vector<double>& at = kind == 2 ? w.ping_times : w.woke;
        ASSERT_EQ(at.size(), 1u);
        EXPECT_NEAR(at[0], first_frame_at_or_after(start + t, fps), 1e-9);
      }
}

// A character every 0.04 s is 25 a second at any frame rate of at least 25: what a frame overshoots one wait
// by is given back on the next.
TEST(GameTime, AChainOfShortWaitsKeepsItsRate) {
  register_waiter();
  for (int fps : {30, 50, 60, 64, 144})
    for (bool real : {false, true}) {
      SCOPED_TRACE(std::to_string(fps) + " fps, " + (real ? "real" : "game") + " waits");
      World world;
      Waiter& w = world.create_object("w").add_component<Waiter>();
      w.start_sequence(w.Chain(0.04, 100, real));
      for (int i = 0; i < fps * 5 && w.woke.size() < 100; ++i) world.tick(1.0 / fps);
      ASSERT_EQ(w.woke.size(), 100u);
      for (std::size_t k = 0; k < w.woke.size(); ++k)
        ASSERT_NEAR(w.woke[k], first_frame_at_or_after(0.04 * static_cast<double>(k + 1), fps), 1e-9) << k;
    }
}

// A repeating call and a chain of one-second waits over a minute: sixty of them, the last at 60 s exactly.
TEST(GameTime, AMinuteOfOneSecondStepsEndsAtSixtySeconds) {
  register_waiter();
  for (int fps : kRates) {
    SCOPED_TRACE(std::to_string(fps) + " fps");
    World world;
    Waiter& w = world.create_object("w").add_component<Waiter>();
    w.call_repeating("Ping", 1.0, 1.0);
    w.start_sequence(w.Chain(1.0, 60, false));
    for (int i = 0; i < fps * 60; ++i) world.tick(1.0 / fps);
    EXPECT_EQ(w.woke.size(), 60u);
    ASSERT_EQ(w.pings, 60);
    EXPECT_EQ(w.woke.back(), 60.0);
    EXPECT_EQ(w.ping_times.back(), 60.0);
  }
}

// A hitch longer than the wait is not made up by running the sequence on every frame after it.
TEST(GameTime, AnOvershootLongerThanTheWaitIsNotMadeUp) {
  register_waiter();
  World world;
  Waiter& w = world.create_object("w").add_component<Waiter>();
  w.start_sequence(w.Chain(0.1, 3, true));
  world.tick(0.05);
  world.tick(5.0);  // the application was away
  ASSERT_EQ(w.woke.size(), 1u);
  world.tick(0.05);
  EXPECT_EQ(w.woke.size(), 1u) << "the next wait counts from the frame that ended the last";
  world.tick(0.05);
  EXPECT_EQ(w.woke.size(), 2u);
}

TEST(GameTime, SecondsRoundTripThroughTicks) {
  for (double s : {0.0, 1.0 / 144, 0.04, 1.0 / 3, 60.0, 3600.0 * 24})
    EXPECT_EQ(Clock::to_seconds(Clock::to_ticks(s)), s);
  EXPECT_EQ(Clock::to_ticks(-1.0), 0);
  EXPECT_EQ(Clock::to_ticks(std::nan("")), 0);
  EXPECT_EQ(Clock::to_ticks(1e300), Clock::to_ticks(365.0 * 24 * 3600));
  EXPECT_EQ(Clock::to_ticks(HUGE_VAL), Clock::to_ticks(365.0 * 24 * 3600));
}

}  // namespace
