#include "engine/render/render_scale.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

namespace engine {
namespace {

constexpr double kBudget = 1.0 / 60.0;

struct Frame {
  double at;  // seconds since the start
  float scale;
  double seconds;
};

// Plays `length` seconds of frames whose time `cost` gives for the scale they are drawn at (and the time),
// feeding each to the controller as the window runner does.
std::vector<Frame> play(RenderScaleController& controller, double length,
                        const std::function<double(float scale, double at, int frame)>& cost) {
  std::vector<Frame> frames;
  double at = 0.0;
  for (int i = 0; at < length; ++i) {
    const float scale = controller.scale();
    const double seconds = cost(scale, at, i);
    frames.push_back({at, scale, seconds});
    controller.add_frame(seconds);
    at += seconds;
  }
  return frames;
}

RenderScaleController automatic(float floor = 0.5f) {
  RenderScaleSettings settings;
  settings.automatic = true;
  settings.budget = kBudget;
  settings.floor = floor;
  return RenderScaleController(settings);
}

int changes_after(const std::vector<Frame>& frames, double from) {
  int changes = 0;
  for (std::size_t i = 1; i < frames.size(); ++i)
    if (frames[i].at >= from && frames[i].scale != frames[i - 1].scale) ++changes;
  return changes;
}

// Times the scale turned from falling to rising or back.
int reversals(const std::vector<Frame>& frames) {
  int turns = 0, last = 0;
  for (std::size_t i = 1; i < frames.size(); ++i) {
    const int way = frames[i].scale > frames[i - 1].scale   ? 1
                    : frames[i].scale < frames[i - 1].scale ? -1
                                                            : 0;
    if (way != 0 && last != 0 && way != last) ++turns;
    if (way != 0) last = way;
  }
  return turns;
}

double median_after(const std::vector<Frame>& frames, double from) {
  std::vector<double> times;
  for (const Frame& f : frames)
    if (f.at >= from) times.push_back(f.seconds);
  std::nth_element(times.begin(), times.begin() + long(times.size() / 2), times.end());
  return times[times.size() / 2];
}

// A frame costs a part that does not shrink with the scene (the game, the interface, the shadow map) and
// pixels by area; `noise` wobbles each frame by up to that fraction, the same way every run.
std::function<double(float, double, int)> pixels(double fixed, double full_scene, double noise = 0.0) {
  return [=](float scale, double, int frame) {
    const double wobble = 1.0 + noise * std::sin(double(frame) * 12.9898) * std::cos(double(frame) * 4.1414);
    return (fixed + full_scene * double(scale) * double(scale)) * wobble;
  };
}

TEST(RenderScaleController, HoldsTheBudgetWithoutPumpingOnATableOfMachines) {
  struct Case {
    std::string machine;
    double fixed, full_scene, noise;
    float settles_at_least, settles_at_most;
  } cases[] = {
      // Affords full size: the picture never gets softer, however the frame times wobble.
      {"fast", 0.002, 0.006, 0.2, 1.0f, 1.0f},
      // Just affords it: 15.5 ms at full size stays (a rise or fall needs a clear margin).
      {"at the edge", 0.003, 0.0125, 0.1, 1.0f, 1.0f},
      // One core of a software rasteriser: 50 ms at full size, 16.7 ms from about 0.55.
      {"one software core", 0.003, 0.047, 0.15, 0.5f, 0.6f},
      // Two cores: in between.
      {"two software cores", 0.002, 0.026, 0.15, 0.7f, 0.8f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.machine);
    RenderScaleController controller = automatic();
    const std::vector<Frame> frames = play(controller, 30.0, pixels(c.fixed, c.full_scene, c.noise));
    EXPECT_GE(frames.back().scale, c.settles_at_least);
    EXPECT_LE(frames.back().scale, c.settles_at_most);
    // Settled within two seconds (a wobble at the edge may take one more step down later), and never
    // back and forth: a wobble in frame times does not pump the scale.
    EXPECT_LE(changes_after(frames, 2.0), 1);
    EXPECT_EQ(reversals(frames), 0);
    EXPECT_LE(controller.changes(), 3);
    // Within budget, or at full size already.
    if (frames.back().scale < 1.0f) {
      EXPECT_LE(median_after(frames, 2.0), kBudget * 1.05);
    }
    // The first second at full size on the slowest machine costs a handful of frames, not a second.
    for (const Frame& f : frames) {
      if (f.at > 1.0) {
        EXPECT_LT(f.seconds, 0.03) << "at " << f.at;
      }
    }
  }
}

TEST(RenderScaleController, NeverGoesBelowItsFloorAndClimbsBackWhenTheSceneGetsCheaper) {
  RenderScaleController controller = automatic(0.6f);
  // 80 ms at full size for 10 s (more than even the floor can fix), then a scene a tenth as costly.
  const std::vector<Frame> frames = play(controller, 25.0, [](float scale, double at, int) {
    const double full = at < 10.0 ? 0.08 : 0.008;
    return 0.002 + full * double(scale) * double(scale);
  });
  double lowest = 1.0;
  for (const Frame& f : frames) lowest = std::min(lowest, double(f.scale));
  EXPECT_FLOAT_EQ(float(lowest), 0.6f);
  for (const Frame& f : frames) {
    if (f.at > 2.0 && f.at < 10.0) {
      EXPECT_FLOAT_EQ(f.scale, 0.6f);
    }
  }
  EXPECT_FLOAT_EQ(frames.back().scale, 1.0f);
}

TEST(RenderScaleController, ARiseThatDoesNotFitWaitsLongerEachTime) {
  // Past 0.7 the frame time doubles (a cache the larger target no longer fits): the area model predicts
  // every rise to 0.75 fits and every one of them is over budget.
  RenderScaleController controller = automatic();
  const std::vector<Frame> frames =
      play(controller, 120.0, [](float scale, double, int) { return scale > 0.72f ? 0.024 : 0.011; });
  int overshoots = 0, late_overshoots = 0;
  for (std::size_t i = 1; i < frames.size(); ++i) {
    if (frames[i].scale > 0.72f && frames[i - 1].scale <= 0.72f) {
      ++overshoots;
      if (frames[i].at > 60.0) ++late_overshoots;
    }
  }
  EXPECT_GE(overshoots, 1);
  EXPECT_LE(overshoots, 9);
  EXPECT_LE(late_overshoots, 2);
  double over = 0.0;
  for (const Frame& f : frames)
    if (f.at > 2.0 && f.seconds > kBudget * 1.05) over += f.seconds;
  EXPECT_LT(over, 3.0);  // of two minutes
}

TEST(RenderScaleController, StallsAndAFixedSettingLeaveTheScaleAlone) {
  // A loading hitch of 300 ms every 2 s on a fast machine is not what drawing costs.
  RenderScaleController fast = automatic();
  play(fast, 20.0, [](float, double, int frame) { return frame % 240 == 0 ? 0.3 : 0.006; });
  EXPECT_FLOAT_EQ(fast.scale(), 1.0f);
  EXPECT_EQ(fast.changes(), 0);

  RenderScaleSettings settings;
  settings.fixed = 0.7f;
  RenderScaleController fixed(settings);
  play(fixed, 5.0, pixels(0.003, 0.047));
  EXPECT_FLOAT_EQ(fixed.scale(), 0.7f);
  settings.fixed = 0.0f;  // out of range: clamped, never a zero-sized target
  fixed.set_settings(settings);
  EXPECT_FLOAT_EQ(fixed.scale(), RenderScaleController::kMinScale);
  settings.fixed = std::nanf("");
  fixed.set_settings(settings);
  EXPECT_FLOAT_EQ(fixed.scale(), 1.0f);
}

}  // namespace
}  // namespace engine
