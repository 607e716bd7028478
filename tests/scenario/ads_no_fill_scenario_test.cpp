// With an ad network that fills nothing, a player going from the first screen through the menus into a
// level and back never sees an advert and never waits for one: every screen asks, nothing shows, and the
// run keeps its frames.
#include <gtest/gtest.h>

#include <string>

#include "tests/scenario/scenario.h"

using nlohmann::json;
using scenario::Scenario;

namespace {

// A text member of an ads line, or "" (some members are booleans or numbers).
std::string text(const json& line, const char* key) {
  auto it = line.find(key);
  return it != line.end() && it->is_string() ? it->get<std::string>() : std::string();
}

int ads_lines(const json& report, const std::string& key, const std::string& value, const std::string& kind) {
  int n = 0;
  for (const auto& line : report["ads"]) n += text(line, key.c_str()) == value && text(line, "kind") == kind;
  return n;
}

bool any_log_contains(const json& report, const std::string& text) { return scenario::logged(report, text); }

void expect_no_advert_and_no_stall(const scenario::Result& r, long frames) {
  ASSERT_EQ(r.exit_code, 0) << r.stderr_text;
  ASSERT_TRUE(r.report.is_object());
  EXPECT_EQ(r.report["frames"], frames) << "every frame ran";
  EXPECT_FALSE(any_log_contains(r.report, "script: timed out")) << "a screen never came";
  EXPECT_FALSE(any_log_contains(r.report, "script: no button")) << "a button was missing";
  for (const auto& line : r.report["ads"]) {
    EXPECT_NE(text(line, "result"), "shown") << line.dump();
    EXPECT_NE(text(line, "event"), "opening") << line.dump();
    EXPECT_NE(text(line, "event"), "loaded") << line.dump();
  }
  // The screens did ask: more interstitial objects than the three of start-up, each load failing.
  EXPECT_GT(ads_lines(r.report, "call", "create", "interstitial"), 3);
  EXPECT_GT(ads_lines(r.report, "event", "failed_to_load", "interstitial"), 0);
  EXPECT_GT(ads_lines(r.report, "call", "create", "banner"), 0);
}

}  // namespace

TEST(AdsNoFillScenario, MainFlowFromTheFirstScreenIntoALevelAndBackShowsNoAdvertAndNeverStalls) {
  Scenario s("ads_no_fill_main");
  const long frames = 60 * 90;
  s.args({"--memory-mb", "2048", "--ad-fill", "0", "--frames", std::to_string(frames)});
  s.script(json::array({
      {{"wait_active", "Canvas/Consent/Dialog/YesBtn"}, {"timeout", 30}},
      {{"after", 0.5}, {"press", "Canvas/Consent/Dialog/YesBtn"}},
      {{"wait_active", "Canvas/Menu/PlayBtn"}, {"timeout", 30}},
      {{"after", 1.0}, {"press", "Canvas/Menu/PlayBtn"}},
      {{"wait_active", "Canvas/SelectBtn"}, {"timeout", 30}},
      {{"after", 1.0}, {"press", "Canvas/SelectBtn"}},
      {{"wait_active", "Canvas/ScrollView/Levels/Level_1"}, {"timeout", 30}},
      {{"after", 1.0}, {"press", "Canvas/ScrollView/Levels/Level_1"}},
      {{"wait_active", "Canvas/MissionBox/OkBtn"}, {"timeout", 30}},
      {{"after", 6.0}, {"press", "Canvas/MissionBox/OkBtn"}},
      {{"after", 2.0}, {"press", "Canvas/GeneralUI/PauseBtn"}},
      {{"after", 1.0}, {"press", "Canvas/PauseDg/ResumeBtn"}},
      {{"after", 2.0}, {"press", "Canvas/GeneralUI/PauseBtn"}},
      {{"after", 1.0}, {"press", "Canvas/PauseDg/GiveUpBtn"}},
      {{"wait_active", "Canvas/FailDg/HomeBtn"}, {"timeout", 10}},
      {{"after", 1.0}, {"press", "Canvas/FailDg/HomeBtn"}},
      {{"wait_active", "Canvas/Menu/PlayBtn"}, {"timeout", 30}},
      {{"after", 1.0}, {"press", "Canvas/Menu/PlayBtn"}},
      {{"wait_active", "Canvas/SelectBtn"}, {"timeout", 30}},
  }));
  auto r = s.run();
  expect_no_advert_and_no_stall(r, frames);
  EXPECT_EQ(r.report["scenes_loaded"],
            json::array({"Splash", "Consent", "MainMenu", "VehicleSelection", "LevelSelection", "GamePlay",
                         "MainMenu", "VehicleSelection"}));
  bool failed = false;
  for (const auto& line : r.report["analytics"]) failed = failed || text(line, "name") == "On Level1Fail";
  EXPECT_TRUE(failed) << r.report["analytics"].dump();
}
