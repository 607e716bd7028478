#include "app/desktop/frame_times.h"
#include "app/desktop/desktop_front_end.h"

#include <gtest/gtest.h>

namespace app {
namespace {

TEST(FrameTimes, PercentilesUseTheNearestRank) {
  FrameTimes t;
  EXPECT_EQ(t.percentile(0.5), 0.0);
  // 100 frames of 1..100 ms, added out of order.
  for (int i = 100; i >= 1; --i) t.add(i * 1e-3);
  struct {
    double p, ms;
  } cases[] = {{0.0, 1}, {0.5, 50}, {0.99, 99}, {1.0, 100}, {0.991, 100}};
  for (auto c : cases) EXPECT_NEAR(t.percentile(c.p) * 1e3, c.ms, 1e-9) << c.p;
  // The frames of 100..91 ms fill the first 955 ms, the 90 ms frame starts before 1 s and the 89 ms one
  // after.
  EXPECT_EQ(t.summary(), "frames 100 median 50.00 ms p99 99.00 ms max 100.00 ms, 89.00 ms after 1 s");
  EXPECT_EQ(t.max_after(0.0), 0.1);
  EXPECT_EQ(t.max_after(10.0), 0.0) << "the run is 5.05 s long";
}

TEST(WindowToInterface, MapsTheWindowOntoTheInterfaceScreenAtOneScale) {
  EXPECT_EQ(window_to_interface({640, 360}, {1280, 720}), glm::vec2(640, 360));
  EXPECT_EQ(window_to_interface({960, 540}, {1920, 1080}), glm::vec2(640, 360));
  EXPECT_EQ(window_to_interface({800, 600}, {800, 600}), glm::vec2(1280, 960)) << "a squarer window is taller";
  EXPECT_EQ(window_to_interface({400, 300}, {800, 600}), glm::vec2(640, 480)) << "both axes at the same scale";
  EXPECT_EQ(window_to_interface({10, 10}, {0, 0}), glm::vec2(12800, 12800)) << "no division by zero";
}

}  // namespace
}  // namespace app
