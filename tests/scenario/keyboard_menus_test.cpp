// The game by keyboard alone, through the real binary: key presses only, no pointer and no presses by path,
// from the first start through consent, the menus, cart and level selection into level 1 and its briefing.
#include <gtest/gtest.h>

#include <string>

#include "tests/scenario/scenario.h"

using nlohmann::json;
using scenario::Scenario;

namespace {

json wait(const std::string& path) { return {{"wait_active", path}, {"timeout", 60}}; }

// A short tap: down, and up again one step (at least one frame) later.
void tap(json& steps, const char* key) {
  steps.push_back({{"after", 0.3}, {"key_down", key}});
  steps.push_back({{"after", 0.05}, {"key_up", key}});
}

bool shows(const json& report, const std::string& path) {
  for (const auto& item : report["ui"])
    if (item.value("path", "").rfind(path, 0) == 0) return true;
  return false;
}

TEST(KeyboardMenus, EnterArrowsAndEscapeTakeAFirstStartIntoLevelOne) {
  json steps = json::array();
  steps.push_back(wait("Canvas/Consent/Dialog/YesBtn"));
  tap(steps, "Enter");  // the focus starts on yes
  steps.push_back(wait("Canvas/Menu/PlayBtn"));
  tap(steps, "Enter");
  steps.push_back(wait("Canvas/SelectBtn"));
  tap(steps, "Enter");
  steps.push_back(wait("Canvas/ScrollView/Levels/Level_1"));
  tap(steps, "Escape");  // back to the carts
  steps.push_back(wait("Canvas/SelectBtn"));
  tap(steps, "Left");  // the focus moves from select across to back
  tap(steps, "Enter");
  steps.push_back(wait("Canvas/Menu/PlayBtn"));
  tap(steps, "Enter");
  steps.push_back(wait("Canvas/SelectBtn"));
  tap(steps, "Enter");
  steps.push_back(wait("Canvas/ScrollView/Levels/Level_1"));
  tap(steps, "Enter");  // the only open level
  steps.push_back(wait("Canvas/MissionBox/OkBtn"));
  tap(steps, "Enter");  // accepts the mission: the countdown starts
  steps.push_back({{"after", 1.0}, {"end", true}});

  Scenario s("keyboard_menus");
  auto r = s.args({"--seconds", "120"}).script(steps).run();
  ASSERT_EQ(r.exit_code, 0) << r.stderr_text;
  EXPECT_FALSE(scenario::logged(r.report, "script: timed out")) << r.report["log"].dump();
  EXPECT_EQ(r.report["scene"], "GamePlay");
  EXPECT_EQ(scenario::saved_key(r.report, "IsFirstTime"), 1) << "consent was given by Enter";
  EXPECT_EQ(scenario::saved_key(r.report, "VehicleNumber"), 1);
  EXPECT_EQ(scenario::saved_key(r.report, "LevelNumber"), 1);
  EXPECT_EQ(r.report["scenes_loaded"],
            json({"Splash", "Consent", "MainMenu", "VehicleSelection", "LevelSelection", "VehicleSelection", "MainMenu",
                  "VehicleSelection", "LevelSelection", "GamePlay"}))
      << "Escape went back from the levels, Left and Enter back from the carts";
  EXPECT_FALSE(shows(r.report, "Canvas/MissionBox")) << "the briefing was answered";
  EXPECT_TRUE(shows(r.report, "Canvas/GeneralUI/TimerText"));
}

}  // namespace
