// The template flow as a player runs it: splash, menus, levels won and lost, pause, and the saved keys it
// keeps apart from the main flow's.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>

#include "tests/scenario/scenario.h"

namespace {

using nlohmann::json;
using scenario::Scenario;

// Takes the whole report. Reading the path with a default means an item without one is passed over
// instead of throwing.
bool shown(const json& report, const std::string& path) {
  for (const auto& item : report["ui"])
    if (item.value("path", "") == path) return true;
  return false;
}

// Counts the entries that contain the name, not how often it occurs in them. The quotes make it
// match a complete JSON string only, so "Menu" would not count an entry that holds "Main Menu".
// Upper and lower case matter.
int events(const json& report, const std::string& name) {
  int n = 0;
  for (const auto& e : report["analytics"]) n += e.dump().find("\"" + name + "\"") != std::string::npos;
  return n;
}

// All three fields must match, so other calls, other kinds of ad and shows with another result are
// left out. Each match adds 1.
int interstitials_shown(const json& report) {
  int n = 0;
  for (const auto& line : report["ads"])
    n += line.value("call", "") == "show" && line.value("kind", "") == "interstitial" &&
         line.value("result", "") == "shown";
  return n;
}

// Closes the mission dialog once it has been typed, then drives straight on through the level's gates.
json close_mission_and_drive(double seconds) {
  // Frame 330 is 5.5 s into the run at 60 frames a second. The last step waits for the won dialog,
  // so a step that a caller appends, such as pressing Next, comes after the win however long the
  // drive took.
  return json::array({{{"frame", 330}, {"press", "Canvas/MissionBox/OkBtn"}},
                      {{"after", 0.1}, {"drive", {{"throttle", 1}, {"steer", 0}, {"seconds", seconds}}}},
                      {{"wait_active", "Canvas/WinDialouge"}, {"timeout", 60}}});
}

// The two runs end 0.1 s before and 0.1 s after the six-second mark. Each has its own scenario, so
// the second does not start from the first one's save.
TEST(TemplateFlow, TheSplashHandsOverToTheMainMenuAfterSixSecondsOfGameTime) {
  Scenario early("template_splash_early");
  auto before = early.args({"--flow", "template", "--seconds", "5.9"}).run();
  ASSERT_EQ(before.exit_code, 0) << before.stderr_text;
  EXPECT_EQ(before.report["scene"], "Splash");
  EXPECT_EQ(events(before.report, "Splash"), 1);

  Scenario later("template_splash_later");
  auto after = later.args({"--flow", "template", "--seconds", "6.1"}).run();
  ASSERT_EQ(after.exit_code, 0) << after.stderr_text;
  EXPECT_EQ(after.report["scene"], "MainMenu");
  EXPECT_EQ(after.report["scene_index"], 1);
  EXPECT_EQ(events(after.report, "Splash"), 1);
  // The template flow has no consent screen: the splash starts analytics, once.
  int initialised = 0;
  // The comparison gives 0 or 1, so this counts the entries of that type.
  for (const auto& line : after.report["analytics"]) initialised += line.value("type", "") == "initialize";
  EXPECT_EQ(initialised, 1);
}

// No UnlockedLevels key is set beforehand. The --level flag counts from 1 while events and saved
// keys count from 0: --level 6 reports "Level 5 Won" and leaves 6 as the highest open level.
TEST(TemplateFlow, ADirectStartOnAFreshSaveOpensTheLevelSoWinningItUnlocksTheNext) {
  Scenario s("template_fresh_start");
  s.args({"--flow", "template", "--level", "6", "--seconds", "30"}).script(close_mission_and_drive(14));
  auto r = s.run();
  ASSERT_EQ(r.exit_code, 0) << r.stderr_text;
  EXPECT_EQ(events(r.report, "Level 5 Won"), 1);
  EXPECT_EQ(scenario::saved_key(r.report, "UnlockedLevels"), 6);
}

TEST(TemplateFlow, WinningALevelUnlocksTheNextFromTheHighestOpenOneAndNextPlaysIt) {
  struct Row {
    int level;     // 0-based
    int unlocked;  // before the win
    // The win opens the level after the one played but never lowers the value: winning level 5
    // with 5 open gives 6, while winning level 0 with 4 open leaves 4.
    int unlocked_after;
  };
  const Row rows[] = {{0, 0, 1}, {5, 5, 6}, {10, 10, 11}, {0, 4, 4}};
  for (const Row& row : rows) {
    SCOPED_TRACE("level " + std::to_string(row.level) + ", unlocked " + std::to_string(row.unlocked));
    Scenario s("template_win");
    json steps = close_mission_and_drive(14);
    steps.push_back({{"after", 0.5}, {"press", "Canvas/WinDialouge/Panel/NextBtn"}});
    // Adds 1 because the flag counts from 1. The row {5, 5, 6} starts with --level 6 and
    // UnlockedLevels=5.
    s.args({"--flow", "template", "--level", std::to_string(row.level + 1), "--set-key",
            "UnlockedLevels=" + std::to_string(row.unlocked), "--seconds", "30"})
        .script(steps);
    auto r = s.run();
    ASSERT_EQ(r.exit_code, 0) << r.stderr_text;
    EXPECT_EQ(events(r.report, "Level " + std::to_string(row.level) + " Won"), 1);
    EXPECT_EQ(scenario::saved_key(r.report, "UnlockedLevels"), row.unlocked_after);
    // Next has been pressed by now, so the saved level is the following one: 6 after winning level
    // 5.
    EXPECT_EQ(scenario::saved_key(r.report, "CurrentLevel"), row.level + 1);
    // A start with --level goes straight to the level scene, so the list has no splash or menu;
    // the second entry is the level opened by Next.
    EXPECT_EQ(r.report["scenes_loaded"], json::array({"GamePlay", "GamePlay"}));
    EXPECT_EQ(events(r.report, "Level " + std::to_string(row.level + 1) + " Start"),
              0);  // mission not closed
    // The won dialog stops the clock, so Next has to start it again.
    EXPECT_EQ(r.report["time_scale"], 1.0);
  }
}

// --level 12 is level 11 counted from 0. With no level after it, both saved keys must stay at 11,
// and the clock stays stopped because the won dialog is still open.
TEST(TemplateFlow, TheLastLevelsWonDialogHasNoNextButtonAndUnlocksNothing) {
  Scenario s("template_last_level");
  s.args({"--flow", "template", "--level", "12", "--set-key", "UnlockedLevels=11", "--seconds", "30"})
      .script(close_mission_and_drive(16));
  auto r = s.run();
  ASSERT_EQ(r.exit_code, 0) << r.stderr_text;
  EXPECT_EQ(events(r.report, "Level 11 Won"), 1);
  EXPECT_TRUE(shown(r.report, "Canvas/WinDialouge"));
  EXPECT_TRUE(shown(r.report, "Canvas/WinDialouge/Panel/RestartBtn"));
  EXPECT_FALSE(shown(r.report, "Canvas/WinDialouge/Panel/NextBtn"));
  EXPECT_EQ(scenario::saved_key(r.report, "UnlockedLevels"), 11);
  EXPECT_EQ(scenario::saved_key(r.report, "CurrentLevel"), 11);
  EXPECT_EQ(r.report["time_scale"], 0.0);
}

TEST(TemplateFlow, RunningOutOfTimeShowsTheLostDialogTwoSecondsLater) {
  // The mission is closed at 5.5 s: the first level's 60 s run out at 65.5 s.
  const json steps = json::array({{{"frame", 330}, {"press", "Canvas/MissionBox/OkBtn"}}});
  Scenario s("template_time_up");
  // Ends one second after the time runs out at 65.5 s and one second before the dialog is due at
  // 67.5 s, so the loss is logged but the dialog is not up yet.
  auto at_time_up = s.args({"--flow", "template", "--level", "1", "--seconds", "66.5"}).script(steps).run();
  ASSERT_EQ(at_time_up.exit_code, 0) << at_time_up.stderr_text;
  EXPECT_TRUE(scenario::logged(at_time_up.report, "Time up: level 0 is lost"));
  EXPECT_FALSE(shown(at_time_up.report, "Canvas/LoseDialouge"));
  EXPECT_FALSE(shown(at_time_up.report, "Canvas/Controls/Gas"));  // controls go at once

  Scenario t("template_time_up_dialog");
  // Ends at 68 s, half a second after the dialog is due. It plays the level again from the start
  // in a scenario of its own.
  auto shown_later = t.args({"--flow", "template", "--level", "1", "--seconds", "68"}).script(steps).run();
  ASSERT_EQ(shown_later.exit_code, 0) << shown_later.stderr_text;
  EXPECT_TRUE(shown(shown_later.report, "Canvas/LoseDialouge"));
  EXPECT_EQ(events(shown_later.report, "Level 0 lost"), 1);
  EXPECT_EQ(shown_later.report["time_scale"], 0.0);
}

TEST(TemplateFlow, PauseStopsTheClockAndAsksForAnInterstitialOnPhonesOnly) {
  for (const char* platform : {"desktop", "android", "iphone"}) {
    SCOPED_TRACE(platform);
    Scenario s("template_pause");
    // Pause is pressed at frame 600, 10 s into the run, and nothing resumes the game before the
    // run ends at 12 s. The final report therefore describes the paused level.
    s.args({"--flow", "template", "--level", "1", "--platform", platform, "--seconds", "12"})
        .script(json::array({{{"frame", 330}, {"press", "Canvas/MissionBox/OkBtn"}},
                             {{"frame", 600}, {"press", "Canvas/HUD/PauseBtn"}}}));
    auto r = s.run();
    ASSERT_EQ(r.exit_code, 0) << r.stderr_text;
    EXPECT_EQ(r.report["time_scale"], 0.0);
    EXPECT_TRUE(shown(r.report, "Canvas/PauseDialouge"));
    // Exactly one on each phone platform, so a second ad for the same pause would fail as well.
    EXPECT_EQ(interstitials_shown(r.report), std::string(platform) == "desktop" ? 0 : 1);
  }
}

// Starts without --level and goes through each screen by its buttons. Each press follows a wait
// for its target, so the script does not depend on how long a scene takes to come up.
TEST(TemplateFlow, AFullRunKeepsToTheTemplateKeysAndMenuStartsTheClockAgain) {
  Scenario s("template_full_run");
  s.args({"--flow", "template", "--seconds", "60"})
      .script(json::array({{{"wait_active", "Canvas/PlayButton"}, {"timeout", 30}},
                           {{"after", 0.3}, {"press", "Canvas/PlayButton"}},
                           {{"wait_active", "Canvas/Levels/Level_01"}, {"timeout", 30}},
                           {{"after", 0.3}, {"press", "Canvas/Levels/Level_01"}},
                           {{"wait_active", "Canvas/MissionBox/OkBtn"}, {"timeout", 30}},
                           {{"after", 2.5}, {"press", "Canvas/MissionBox/OkBtn"}},
                           {{"after", 0.1}, {"drive", {{"throttle", 1}, {"steer", 0}, {"seconds", 10}}}},
                           {{"wait_active", "Canvas/WinDialouge"}, {"timeout", 40}},
                           {{"after", 0.5}, {"press", "Canvas/WinDialouge/Panel/MenuBtn"}},
                           {{"wait_active", "Canvas/PlayButton"}, {"timeout", 30}}}));
  auto r = s.run();
  ASSERT_EQ(r.exit_code, 0) << r.stderr_text;
  // The exact order matters: a scene loaded twice or skipped fails here.
  EXPECT_EQ(r.report["scenes_loaded"],
            json::array({"Splash", "MainMenu", "LevelSelection", "GamePlay", "MainMenu"}));
  EXPECT_EQ(r.report["scene"], "MainMenu");
  EXPECT_EQ(r.report["time_scale"], 1.0);
  // At least one and not exactly one, since the run loads the main menu twice.
  for (const char* name : {"Splash", "Main Menu", "Level Selection", "Level 0 Start", "Level 0 Won"})
    EXPECT_GE(events(r.report, name), 1) << name;
  std::set<std::string> keys;
  for (auto& [key, value] : r.report["keys"].items()) keys.insert(key);
  // Compares the whole set, so a key of the main flow, such as GameEconomy, turning up in this
  // save would fail the test.
  EXPECT_EQ(keys, (std::set<std::string>{"CurrentLevel", "UnlockedLevels"}));
  // The player left through Menu and not Next, so the current level stays 0 although the win
  // opened level 1.
  EXPECT_EQ(scenario::saved_key(r.report, "CurrentLevel"), 0);
  EXPECT_EQ(scenario::saved_key(r.report, "UnlockedLevels"), 1);
}

}  // namespace
