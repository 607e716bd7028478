// The real binary's timed moments land on the frame they are due at 30 and 60 frames a second: the template
// splash hands over six seconds after its first frame, and the ad manager asks for its three interstitial
// slots 2.5, 3.5 and 4.5 s after its own.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/scenario/scenario.h"

namespace {

using nlohmann::json;
using scenario::Scenario;

TEST(GameTimeScenario, TheSplashHandsOverOnTheFrameSixSecondsAfterItsFirstAtThirtyAndSixtyFramesASecond) {
  for (int fps : {30, 60}) {
    // The splash's first frame is frame 1; six seconds later is frame 6 * fps + 1, whose end switches.
    for (int frames : {6 * fps, 6 * fps + 1}) {
      SCOPED_TRACE(std::to_string(fps) + " fps, " + std::to_string(frames) + " frames");
      Scenario s("game_time_splash");
      auto r = s.args({"--flow", "template", "--fps", std::to_string(fps), "--frames", std::to_string(frames)}).run();
      ASSERT_EQ(r.exit_code, 0) << r.stderr_text;
      EXPECT_EQ(r.report["scene"], frames == 6 * fps ? "Splash" : "MainMenu");
    }
  }
}

TEST(GameTimeScenario, TheStagedInterstitialSlotsAreAskedForOnTimeAtThirtyAndSixtyFramesASecond) {
  for (int fps : {30, 60}) {
    SCOPED_TRACE(std::to_string(fps) + " fps");
    Scenario s("game_time_slots");
    auto r = s.args({"--fps", std::to_string(fps), "--seconds", "6"}).run();
    ASSERT_EQ(r.exit_code, 0) << r.stderr_text;
    std::vector<double> asked;
    for (const json& line : r.report["ads"])
      if (line.value("call", "") == "create" && line.value("kind", "") == "interstitial")
        asked.push_back(line["t"].get<double>());
    ASSERT_EQ(asked.size(), 3u) << r.report["ads"].dump();
    const double first_frame = 1.0 / fps;  // the manager starts in the first scene's first frame
    EXPECT_NEAR(asked[0], first_frame + 2.5, 1e-9);
    EXPECT_NEAR(asked[1], first_frame + 3.5, 1e-9);
    EXPECT_NEAR(asked[2], first_frame + 4.5, 1e-9);
  }
}

}  // namespace
