// The mall-world fixture played by the real binary: the cart driven into a walking civilian.
#include <gtest/gtest.h>

#include "tests/scenario/scenario.h"

using scenario::Scenario;

namespace {

// Compares whole log entries, so a longer line that merely contains the text adds nothing to the
// count.
int count_lines(const nlohmann::json& report, const std::string& line) {
  int n = 0;
  for (const auto& l : report["log"]) n += l.get<std::string>() == line;
  return n;
}

// The path must match in full; a child of the wanted item does not stand in for it.
bool shown(const nlohmann::json& report, const std::string& path) {
  for (const auto& item : report["ui"])
    if (item["path"] == path) return true;
  return false;
}

TEST(WorldFixtureScenario, DrivingIntoACivilianCountsOnceAndRaisesTheAlert) {
  Scenario s("world_hit");
  s.args({"--flow", "world_fixture", "--seconds", "6"});
  s.script(
      nlohmann::json::array({{{"frame", 5}, {"drive", {{"throttle", 1}, {"steer", 0}, {"seconds", 3}}}}}));
  auto r = s.run();
  ASSERT_EQ(r.exit_code, 0) << r.stderr_text;
  EXPECT_EQ(r.report["scene"], "WorldFixture");
  // Either line will do, but only one in total: 1 + 0 or 0 + 1 passes, while 1 + 1 or the same
  // line twice gives 2 and fails.
  EXPECT_EQ(count_lines(r.report, "AAA") + count_lines(r.report, "BBB"), 1);
  EXPECT_TRUE(shown(r.report, "Canvas/AlertDg"));
}

TEST(WorldFixtureScenario, TheAlertStaysWhileTheClockIsStoppedAndNothingElseCounts) {
  Scenario s("world_hit_paused");
  s.args({"--flow", "world_fixture", "--frames", "600"});
  s.script(nlohmann::json::array({{{"frame", 5}, {"drive", {{"throttle", 1}, {"steer", 0}, {"seconds", 3}}}},
                                  {{"frame", 240}, {"press", "Canvas/StopClockBtn"}}}));
  auto r = s.run();
  ASSERT_EQ(r.exit_code, 0) << r.stderr_text;
  EXPECT_EQ(r.report["time_scale"], 0.0);
  // The press at frame 240 leaves 360 of the 600 frames with the clock stopped. At 60 frames a
  // second that is about 6 s of real time without game time, enough to clear the 5 s margin.
  EXPECT_LT(r.report["game_seconds"].get<double>(), r.report["real_seconds"].get<double>() - 5.0);
  EXPECT_EQ(count_lines(r.report, "AAA") + count_lines(r.report, "BBB"), 1);
  EXPECT_TRUE(shown(r.report, "Canvas/AlertDg"));
}

}  // namespace
