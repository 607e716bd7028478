// The game by keyboard alone, through the real binary: key presses only, no pointer and no presses by path,
// from the first start through consent, the menus, cart and level selection into level 1, and through it.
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

TEST(KeyboardMenus, EnterArrowsAndEscapeTakeAFirstStartThroughLevelOne) {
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
  // Level 1 by the arrow keys, open loop: along the start road, left into the main corridor, brake in the
  // pharmacy's bay and park with Space; after the cut-scene Enter takes the next instruction, then back out
  // of the bay, round the shopper who waits in front of it, and on up the corridor to the cafe's bay. The key
  // times suit the cart's handling and the mall's crowd as they are; headless runs are deterministic, so they
  // hold on every machine (the sanitizer build, whose arithmetic may differ, leaves this label out).
  auto hold = [&](const char* key, double after, double seconds) {
    steps.push_back({{"after", after}, {"key_down", key}});
    steps.push_back({{"after", seconds}, {"key_up", key}});
  };
  steps.push_back({{"after", 0.1}, {"key_down", "Up"}});
  hold("Left", 2.45, 1.35);
  steps.push_back({{"after", 1.65}, {"key_up", "Up"}});
  hold("Down", 0.0, 0.7);  // the reverse pedal brakes to a stop
  hold("Space", 0.3, 0.1);
  steps.push_back(wait("Canvas/MissionBox/ContinueBtn"));
  hold("Enter", 0.5, 0.05);
  hold("Down", 0.1, 1.0);
  steps.push_back({{"after", 0.3}, {"key_down", "Up"}});
  hold("Left", 0.0, 0.3);
  steps.push_back({{"after", 3.0}, {"key_up", "Up"}});
  hold("Down", 0.0, 0.7);
  hold("Space", 0.3, 0.1);
  steps.push_back(wait("Canvas/CompleteDg"));
  steps.push_back({{"after", 0.2}, {"end", true}});

  Scenario s("keyboard_menus");
  auto r = s.args({"--seconds", "150"}).script(steps).run();
  ASSERT_EQ(r.exit_code, 0) << r.stderr_text;
  EXPECT_FALSE(scenario::logged(r.report, "script: timed out")) << r.report["log"].dump();
  EXPECT_EQ(r.report["scene"], "GamePlay");
  EXPECT_EQ(scenario::saved_key(r.report, "IsFirstTime"), 1) << "consent was given by Enter";
  EXPECT_EQ(scenario::saved_key(r.report, "VehicleNumber"), 1);
  EXPECT_EQ(scenario::saved_key(r.report, "LevelNumber"), 2) << "completing level 1 moves on to level 2";
  EXPECT_EQ(scenario::saved_key(r.report, "UnlockLevels"), 2);
  EXPECT_EQ(r.report["scenes_loaded"],
            json({"Splash", "Consent", "MainMenu", "VehicleSelection", "LevelSelection", "VehicleSelection", "MainMenu",
                  "VehicleSelection", "LevelSelection", "GamePlay"}))
      << "Escape went back from the levels, Left and Enter back from the carts";
  EXPECT_EQ(r.report["level_result"], "complete") << "level 1 finished by keys alone";
  EXPECT_EQ(r.report["level"]["objectives_done"], 2);
  EXPECT_TRUE(shows(r.report, "Canvas/CompleteDg/NextBtn"));
}

}  // namespace
