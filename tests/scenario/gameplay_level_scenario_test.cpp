// Whole levels of the fixture gameplay scene played by script through the real binary: results, the saved
// progress they write, pause, and leaving the level through the loading screen.
#include <gtest/gtest.h>

#include <string>

#include "tests/scenario/scenario.h"

using nlohmann::json;
using scenario::Scenario;

namespace {

// Level 1 and levels 3 to 15 of the fixture start inside their only (ordinary) parking point.
json park_at_spawn() {
  // A wait that runs out leaves a line in the log, and tests look for it through
  // no_script_timeouts apart from checking the exit code.
  return json::array({{{"wait_active", "Canvas/ParkingBtn"}, {"timeout", 20}}, {{"press", "Canvas/ParkingBtn"}}});
}

// Level 2: the mission box, a shopping stop with its wait, a cut-scene and its objective dialog, a second
// parking and the end cut-scene.
json play_level_two() {
  // The closing cut-scene needs no step of its own: after the last press the run goes on until the
  // level has its result. The objective dialog gets the longer timeout because the shopping wait
  // and a cut-scene come before it.
  return json::array({
      {{"wait_active", "Canvas/MissionBox/OkBtn"}, {"timeout", 20}},
      {{"press", "Canvas/MissionBox/OkBtn"}},
      {{"wait_active", "Canvas/ParkingBtn"}, {"timeout", 20}},
      {{"press", "Canvas/ParkingBtn"}},
      {{"wait_active", "Canvas/ObjectiveDg/OkBtn"}, {"timeout", 30}},
      {{"press", "Canvas/ObjectiveDg/OkBtn"}},
      {{"wait_active", "Canvas/ParkingBtn"}, {"timeout", 20}},
      {{"press", "Canvas/ParkingBtn"}},
  });
}

// Takes the first list by value, so a shared opening such as the pause test's can be extended for
// one run and used unchanged in another. Steps are pushed one at a time; pushing the whole second
// array would nest it as a single step.
json then(json steps, const json& more) {
  for (const auto& step : more) steps.push_back(step);
  return steps;
}

// Searching backwards from position 0 can match only at the start of the path, so this is a prefix
// test. A dialog counts as shown when a child such as Canvas/CompleteDg/NextBtn is listed, even if
// the dialog's root has no entry.
bool shows(const json& report, const std::string& path) {
  for (const auto& item : report["ui"])
    if (item.value("path", "").rfind(path, 0) == 0) return true;
  return false;
}

bool no_script_timeouts(const json& report) { return !scenario::logged(report, "script: timed out"); }

}  // namespace

// Finishing a level moves LevelNumber to the next one, capped at 15, while UnlockLevels rises only
// if the finished level was the highest open one. Level 3 with 5 open gives 4 and 5; level 3 with
// 3 open gives 4 and 4; level 15 stays at 15 and 15.
TEST(GameplayLevelScenario, CompletingALevelWritesProgressAsTheLevelCapSays) {
  struct Case {
    const char* why;
    int level, unlocked;
    // What the store holds after the result, as against the values the run starts from.
    int level_after, unlocked_after;
  };
  const Case cases[] = {
      {"replaying a passed level", 3, 5, 4, 5},
      {"completing the highest open level", 3, 3, 4, 4},
      {"completing level 14 as the highest open", 14, 14, 15, 15},
      {"completing level 15", 15, 15, 15, 15},
  };
  for (const Case& c : cases) {
    Scenario s("gameplay_complete");
    s.args({"--flow", "fixture", "--level", std::to_string(c.level), "--vehicle", "2", "--set-key",
            "UnlockLevels=" + std::to_string(c.unlocked), "--seconds", "30", "--exit-on-result"});
    auto r = s.script(park_at_spawn()).run();
    ASSERT_EQ(r.exit_code, 0) << r.stderr_text;
    const json& level = r.report["level"];
    EXPECT_EQ(level["result"], "complete") << c.why;
    EXPECT_EQ(level["number"], c.level) << c.why;
    EXPECT_EQ(level["objectives_done"], 1) << c.why;
    EXPECT_EQ(level["objectives_total"], 1) << c.why;
    EXPECT_EQ(scenario::saved_key(r.report, "LevelNumber"), c.level_after) << c.why;
    EXPECT_EQ(scenario::saved_key(r.report, "UnlockLevels"), c.unlocked_after) << c.why;
    // One stop pays 1000, and these levels have a single parking point.
    EXPECT_EQ(scenario::saved_key(r.report, "GameEconomy"), 1000) << c.why;
    EXPECT_TRUE(shows(r.report, "Canvas/CompleteDg")) << c.why;
    // The complete dialog stops the game clock; leaving through one of its buttons starts it
    // again, which a later test checks.
    EXPECT_EQ(r.report["time_scale"], 0.0) << c.why;
    ASSERT_EQ(level["analytics"].size(), 1u) << c.why;
    EXPECT_EQ(level["analytics"][0]["name"], "On Level" + std::to_string(c.level) + "Complete");
    EXPECT_EQ(level["analytics"][0]["status"], "complete");
    // The logged unlock count is the one from before the level was credited: with level 3 as the
    // highest open, the line reads ULL 3 although the store ends at 4.
    EXPECT_TRUE(scenario::logged(r.report, "CL " + std::to_string(c.level) + " ULL " + std::to_string(c.unlocked)));
  }
}

TEST(GameplayLevelScenario, ADirectStartOnAFreshSaveLeavesWhatTheMenusWouldHave) {
  // Nothing saved before: the level and the cart are open as for a player who chose them in the menus, so
  // finishing the level unlocks the next one.
  Scenario s("gameplay_fresh_start");
  // No UnlockLevels key is passed here, unlike in the table test, so the count has to come from
  // the direct start itself.
  s.args({"--flow", "fixture", "--level", "3", "--vehicle", "2", "--seconds", "30", "--exit-on-result"});
  auto r = s.script(park_at_spawn()).run();
  ASSERT_EQ(r.exit_code, 0) << r.stderr_text;
  EXPECT_EQ(r.report["level"]["result"], "complete");
  // Three levels were open before the result was written, so the start opened them and completion
  // then added the fourth.
  EXPECT_TRUE(scenario::logged(r.report, "CL 3 ULL 3"));
  EXPECT_EQ(scenario::saved_key(r.report, "UnlockLevels"), 4);
  EXPECT_EQ(scenario::saved_key(r.report, "LevelNumber"), 4);
  EXPECT_EQ(scenario::saved_key(r.report, "Cart_2"), 1) << "the cart driven was bought";
  EXPECT_EQ(scenario::saved_key(r.report, "Cart_1", 0), 0) << "the first cart is open without a key";

  // A store that already holds more is never lowered.
  Scenario more("gameplay_direct_keeps");
  // Two frames are enough because the key is settled at the start of the level; nothing has to be
  // played.
  more.args({"--flow", "fixture", "--level", "2", "--set-key", "UnlockLevels=9", "--frames", "2"});
  auto kept = more.run();
  ASSERT_EQ(kept.exit_code, 0) << kept.stderr_text;
  EXPECT_EQ(scenario::saved_key(kept.report, "UnlockLevels"), 9);
}

// Here the order of the steps carries the test: the second parking comes after the objective
// dialog has been closed, and every wait has to be met for the level to reach its end.
TEST(GameplayLevelScenario, TheShoppingLevelPlaysToTheEndByScript) {
  Scenario s("gameplay_level_two");
  s.args({"--flow", "fixture", "--level", "2", "--set-key", "UnlockLevels=2", "--seconds", "60", "--exit-on-result"});
  auto r = s.script(play_level_two()).run();
  ASSERT_EQ(r.exit_code, 0) << r.stderr_text;
  EXPECT_TRUE(no_script_timeouts(r.report));
  const json& level = r.report["level"];
  EXPECT_EQ(level["result"], "complete");
  // Each of the two parkings completes one objective.
  EXPECT_EQ(level["objectives_done"], 2);
  EXPECT_EQ(level["objectives_total"], 2);
  EXPECT_EQ(scenario::saved_key(r.report, "GameEconomy"), 2000) << "both stops pay";
  EXPECT_EQ(scenario::saved_key(r.report, "LevelNumber"), 3);
  EXPECT_EQ(scenario::saved_key(r.report, "UnlockLevels"), 3);
  // These two lines show that the end cut-scene was started and that completion came through the
  // call that follows it.
  EXPECT_TRUE(scenario::logged(r.report, "EndLevelCutSceneTrue"));
  EXPECT_TRUE(scenario::logged(r.report, "OnCompleteCallAfterCutScene"));
  // A value of 90 would mean that the countdown never started, and zero or less that it had run
  // out, so both ends are excluded.
  const double left = level["timer_seconds_left"].get<double>();
  EXPECT_GT(left, 0.0);
  EXPECT_LT(left, 90.0) << "the countdown ran between the mission box and the last parking";
}

TEST(GameplayLevelScenario, ALevelLeftToRunOutEndsInTimeUp) {
  Scenario s("gameplay_timeup");
  // The 75 s cap leaves room for the level's 60 s and the moments before the mission box closes.
  // Nothing presses the parking button, so the clock alone ends the level.
  s.args({"--flow", "fixture", "--level", "1", "--set-key", "UnlockLevels=1", "--seconds", "75", "--exit-on-result"});
  auto r = s.script(json::array({{{"wait_active", "Canvas/MissionBox/OkBtn"}, {"timeout", 20}},
                                 {{"press", "Canvas/MissionBox/OkBtn"}}}))
               .run();
  ASSERT_EQ(r.exit_code, 0) << r.stderr_text;
  const json& level = r.report["level"];
  EXPECT_EQ(level["result"], "timeup");
  // The result stands in two places that agree here; they differ once a level is restarted, as the
  // coins test shows.
  EXPECT_EQ(r.report["level_result"], "timeup");
  EXPECT_TRUE(shows(r.report, "Canvas/TimesUpDg"));
  EXPECT_FALSE(shows(r.report, "Canvas/CompleteDg"));
  // The timer is reported as it stood on the frame that crossed zero, without being clamped to 0.
  EXPECT_LT(level["timer_seconds_left"].get<double>(), 0.0);
  EXPECT_GT(r.report["game_seconds"].get<double>(), 60.0) << "the level's 60 s ran out";
  EXPECT_LT(r.report["game_seconds"].get<double>(), 61.0) << "the run ends on the frame the dialog shows";
  EXPECT_EQ(r.report["time_scale"], 0.0);
  // The level number stays where the start put it, in contrast to a completed level 1, which moves
  // it to 2.
  EXPECT_EQ(scenario::saved_key(r.report, "LevelNumber"), 1) << "a time-up writes no progress";
  EXPECT_EQ(scenario::saved_key(r.report, "UnlockLevels"), 1);
  EXPECT_TRUE(level["analytics"].empty()) << "a time-up sends no progression event";
}

TEST(GameplayLevelScenario, PauseStopsTheClockAndResumeRestartsIt) {
  // Both runs share this opening. The first stops there and is left paused; the second adds a
  // resume press.
  json open = json::array({{{"wait_active", "Canvas/MissionBox/OkBtn"}, {"timeout", 20}},
                           {{"press", "Canvas/MissionBox/OkBtn"}},
                           {{"after", 1.0}, {"press", "Canvas/GeneralUI/PauseBtn"}}});
  {
    Scenario s("gameplay_pause");
    auto r = s.args({"--flow", "fixture", "--level", "1", "--seconds", "20"}).script(open).run();
    ASSERT_EQ(r.exit_code, 0) << r.stderr_text;
    EXPECT_EQ(r.report["time_scale"], 0.0);
    EXPECT_TRUE(shows(r.report, "Canvas/PauseDg"));
    // The level has 60 s and the pause comes about 1 s in. Had the clock kept running for the rest
    // of the 20 s run, only about 40 s would be left.
    EXPECT_GT(r.report["level"]["timer_seconds_left"].get<double>(), 58.0) << "paused about 1 s into the level";
    // Real time goes on while the game clock stands still, so the two are told apart.
    EXPECT_GT(r.report["real_seconds"].get<double>(), 19.0);
    EXPECT_EQ(r.report["level"]["result"], "none");
  }
  Scenario s("gameplay_resume");
  // The 2 s delay before the resume press passes while the time scale is 0, so the script cannot
  // be waiting on the stopped game clock.
  auto r = s.args({"--flow", "fixture", "--level", "1", "--seconds", "20"})
               .script(then(open, json::array({{{"after", 2.0}, {"press", "Canvas/PauseDg/ResumeBtn"}}})))
               .run();
  ASSERT_EQ(r.exit_code, 0) << r.stderr_text;
  EXPECT_EQ(r.report["time_scale"], 1.0);
  EXPECT_FALSE(shows(r.report, "Canvas/PauseDg"));
  EXPECT_TRUE(no_script_timeouts(r.report));
}

TEST(GameplayLevelScenario, RestartNextAndHomeGoThroughTheLoadingScreen) {
  struct Case {
    const char* button;
    const char* scene;
    // The value is 2 in all three rows: completing level 1 has already stored the next level
    // before a button is pressed, so Restart from this dialog loads level 2 as well.
    int level_number_after;
  };
  const Case cases[] = {
      {"Canvas/CompleteDg/NextBtn", "GamePlay", 2},
      {"Canvas/CompleteDg/RestartBtn", "GamePlay", 2},
      {"Canvas/CompleteDg/HomeBtn", "MainMenu", 2},
  };
  for (const Case& c : cases) {
    Scenario s("gameplay_leave");
    // The loading screen gets only 1 s to appear after the press. If it does not, the wait logs a
    // timeout, which the check on the log below turns into a failure.
    json steps = then(park_at_spawn(), json::array({{{"wait_active", "Canvas/CompleteDg"}, {"timeout", 20}},
                                                    {{"press", c.button}},
                                                    {{"wait_active", "Canvas/LoadingScreen"}, {"timeout", 1}}}));
    // No --exit-on-result here: the run must outlive the result for the buttons to be pressed and
    // the next scene to load.
    auto r = s.args({"--flow", "fixture", "--level", "1", "--set-key", "UnlockLevels=1", "--seconds", "20"})
                 .script(steps)
                 .run();
    ASSERT_EQ(r.exit_code, 0) << r.stderr_text;
    EXPECT_TRUE(no_script_timeouts(r.report)) << c.button << ": the loading screen showed";
    EXPECT_EQ(r.report["scene"], c.scene) << c.button;
    // The first load is the level itself. For the two buttons that lead back to GamePlay the
    // scene's name alone would not show that anything was reloaded, so a second load is required;
    // it also keeps back() off an empty list.
    ASSERT_GE(r.report["scenes_loaded"].size(), 2u) << c.button;
    EXPECT_EQ(r.report["scenes_loaded"].back(), c.scene) << c.button;
    EXPECT_EQ(r.report["time_scale"], 1.0) << c.button << " sets the clock running again";
    EXPECT_EQ(scenario::saved_key(r.report, "LevelNumber"), c.level_number_after) << c.button;
    // Wrapped in std::string so that the characters are compared and not the pointers. The main
    // menu has no level number to check.
    if (std::string(c.scene) == "GamePlay") {
      EXPECT_EQ(r.report["level"]["number"], c.level_number_after) << c.button << ": the reloaded level";
    }
  }
}

TEST(GameplayLevelScenario, CoinsEarnedBeforeLeavingAreKept) {
  // Home from the pause dialog after the paid shopping stop of level 2.
  {
    Scenario s("gameplay_coins_home");
    // The disc of the shopping wait shows that the stop has been accepted and paid, so pausing at
    // that point leaves the level with its coins earned but its objectives unfinished.
    json steps = json::array({{{"wait_active", "Canvas/MissionBox/OkBtn"}, {"timeout", 20}},
                              {{"press", "Canvas/MissionBox/OkBtn"}},
                              {{"wait_active", "Canvas/ParkingBtn"}, {"timeout", 20}},
                              {{"press", "Canvas/ParkingBtn"}},
                              {{"wait_active", "Canvas/TimeCheckerImg"}, {"timeout", 20}},
                              {{"press", "Canvas/GeneralUI/PauseBtn"}},
                              {{"press", "Canvas/PauseDg/HomeBtn"}}});
    auto r = s.args({"--flow", "fixture", "--level", "2", "--set-key", "GameEconomy=500", "--seconds", "20"})
                 .script(steps)
                 .run();
    ASSERT_EQ(r.exit_code, 0) << r.stderr_text;
    EXPECT_TRUE(no_script_timeouts(r.report));
    EXPECT_EQ(r.report["scene"], "MainMenu");
    // The 1000 of the stop is added to the 500 already saved.
    EXPECT_EQ(scenario::saved_key(r.report, "GameEconomy"), 1500);
    EXPECT_EQ(scenario::saved_key(r.report, "LevelNumber"), 2) << "leaving writes no progress";
  }
  // Restart after a time-up: the same level again, with the coins of the stop paid before it.
  Scenario s("gameplay_coins_restart");
  // The last wait has to outlast the level's 90 s, hence its timeout of 200. No step presses the
  // second parking button, which is what lets the clock run out.
  json steps = json::array({{{"wait_active", "Canvas/MissionBox/OkBtn"}, {"timeout", 20}},
                            {{"press", "Canvas/MissionBox/OkBtn"}},
                            {{"wait_active", "Canvas/ParkingBtn"}, {"timeout", 20}},
                            {{"press", "Canvas/ParkingBtn"}},
                            {{"wait_active", "Canvas/ObjectiveDg/OkBtn"}, {"timeout", 30}},
                            {{"press", "Canvas/ObjectiveDg/OkBtn"}},
                            {{"wait_active", "Canvas/TimesUpDg"}, {"timeout", 200}},
                            {{"press", "Canvas/TimesUpDg/RestartBtn"}}});
  // The shopping stop is paid, then the second parking is left undone until the 90 s run out.
  auto r = s.args({"--flow", "fixture", "--level", "2", "--seconds", "110"}).script(steps).run();
  ASSERT_EQ(r.exit_code, 0) << r.stderr_text;
  EXPECT_TRUE(no_script_timeouts(r.report));
  EXPECT_EQ(r.report["scene"], "GamePlay");
  EXPECT_EQ(r.report["scenes_loaded"].back(), "GamePlay");
  // The top-level result keeps what the run last saw finish, while the level block describes the
  // level now loaded, so after a restart the two differ.
  EXPECT_EQ(r.report["level_result"], "timeup") << "the first run's result";
  EXPECT_EQ(r.report["level"]["result"], "none") << "the restarted level is in play";
  EXPECT_EQ(r.report["level"]["number"], 2);
  // Only the first stop was paid, and the restart neither took the coins back nor paid them twice.
  EXPECT_EQ(scenario::saved_key(r.report, "GameEconomy"), 1000);
}
