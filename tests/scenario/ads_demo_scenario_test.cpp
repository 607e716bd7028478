// The advert demonstration screen, reached with --scene: its buttons drive the real ad network of a headless
// run, and the report's `ads` shows what happened.
#include <gtest/gtest.h>

#include <string>

#include "tests/scenario/scenario.h"

using nlohmann::json;
using scenario::Scenario;

namespace {

// Counts the `ads` entries where both fields match. A missing field reads as "", so passing "" as
// `kind` matches entries that have no kind.
int count(const json& report, const std::string& key, const std::string& value, const std::string& kind) {
  int n = 0;
  for (const auto& line : report["ads"]) n += line.value(key, "") == value && line.value("kind", "") == kind;
  return n;
}

// All three fields must match in the same entry, so a show call with another result does not
// count.
bool shown(const json& report, const std::string& kind) {
  for (const auto& line : report["ads"])
    if (line.value("call", "") == "show" && line.value("kind", "") == kind &&
        line.value("result", "") == "shown")
      return true;
  return false;
}

}  // namespace

TEST(AdsDemoScenario, StartFlagOpensTheDemoAndItsButtonsReachTheNetwork) {
  Scenario s("ads_demo_buttons");
  // The last press is at 9.0, so 14 seconds leave the rewarded video 5 seconds to open and close
  // before the report is checked.
  s.args({"--scene", "AdsDemo", "--seconds", "14", "--memory-mb", "2048"});
  s.script(json::array({
      {{"time", 1.0}, {"press", "Canvas/ShowRewardedVideo"}},  // before the video's request
      {{"time", 3.0}, {"press", "Canvas/ShowBanner"}},
      {{"time", 4.0}, {"press", "Canvas/ShowBanner"}},
      {{"time", 5.0}, {"press", "Canvas/HideBanner"}},
      {{"time", 6.0}, {"press", "Canvas/ShowInterstitial"}},
      {{"time", 9.0}, {"press", "Canvas/ShowRewardedVideo"}},
  }));
  auto r = s.run();
  // Stops the test here on failure, as the checks below depend on the report of a successful run.
  ASSERT_EQ(r.exit_code, 0) << r.stderr_text;
  EXPECT_EQ(r.report["scene"], "AdsDemo");
  EXPECT_TRUE(scenario::logged(r.report, "RewardedVideoIsNotCalling"));
  EXPECT_TRUE(scenario::logged(r.report, "RewardedVideoIsCalling"));

  // The presses at 3.0 and 4.0 each create a banner; the first is destroyed at 4.0 when the second
  // replaces it, and the second at 5.0 by HideBanner.
  EXPECT_EQ(count(r.report, "call", "create", "banner"), 2);
  EXPECT_EQ(count(r.report, "call", "destroy", "banner"), 2) << "replaced once, hidden once";
  EXPECT_EQ(count(r.report, "call", "initialize", ""), 2)
      << "the manager and the rewarded video each initialise";
  EXPECT_TRUE(shown(r.report, "interstitial"));
  EXPECT_TRUE(shown(r.report, "rewarded_video"));
  // Headless runs close adverts by themselves, so the video is off screen again when the run ends.
  EXPECT_GE(count(r.report, "event", "closed", "interstitial"), 1);
  // A lower bound, so further close events for the same kind do not fail the test.
  EXPECT_GE(count(r.report, "event", "closed", "rewarded_video"), 1);
}

// Covers two refusals: a scene name that does not exist, where the message must name both the
// scene and main.json and no report is left, and a valid scene combined with a level, which must
// exit with exactly 2.
TEST(AdsDemoScenario, UnknownStartSceneIsOneErrorNamingTheFlowAndTheScene) {
  Scenario s("ads_demo_bad_scene");
  auto r = s.args({"--scene", "NoSuchScreen", "--frames", "2"}).run();
  EXPECT_NE(r.exit_code, 0);
  EXPECT_NE(r.stderr_text.find("NoSuchScreen"), std::string::npos) << r.stderr_text;
  EXPECT_NE(r.stderr_text.find("main.json"), std::string::npos) << r.stderr_text;
  EXPECT_TRUE(r.report.is_null());

  auto both = s.reset_args().args({"--scene", "AdsDemo", "--level", "2"}).run();
  EXPECT_EQ(both.exit_code, 2) << "a start scene and a level contradict each other";
}
