// Best times as a player meets them: the autopilot finishes level 1 twice from the same saves, and the
// store, the report, the complete dialog and level selection agree on the record.
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "tests/scenario/scenario.h"

using nlohmann::json;
using scenario::Scenario;

namespace {

// --exit-on-result stops the run at the level's result, so the complete dialog is still in the
// report's ui list when the tests read it.
const std::vector<std::string> kPlayLevel1 = {
    "--level", "1", "--vehicle", "1", "--autoplay", "--exit-on-result", "--fps", "30", "--seconds", "200"};

// Skips an image listed under the same path. The marker for a missing text differs from an empty
// string, so a tile without a record can be told from one with a blank text.
std::string text_of(const json& ui, const std::string& path) {
  for (const json& item : ui)
    if (item["path"] == path && item["kind"] == "text") return item["text"];
  return "<not shown>";
}

// Stars by the shipped thresholds, worked out here from the file rather than by the game.
int expected_stars(double left, double limit) {
  // Read from the source tree, so a change to the shipped thresholds moves this expectation with
  // it.
  std::ifstream in(std::string(MALLCART_SOURCE_DIR) + "/assets/config/best_times.json");
  const json rules = json::parse(in);
  const double share = left / limit;
  // The thresholds are shares of the limit, so 30 s left of 60 gives 0.5. A share exactly on a
  // threshold earns the higher count, and a finished run has at least one star.
  return share >= rules["three_stars_left"].get<double>() ? 3
         : share >= rules["two_stars_left"].get<double>() ? 2
                                                          : 1;
}

// Adds 50 ms before every split, so rounding to the nearest tenth carries into seconds and minutes
// together: 59960 becomes 60010 and prints 01:00.0, not 00:59.10. 13733 prints 00:13.7.
std::string tenths(long long ms) {
  char out[64];
  std::snprintf(out, sizeof out, "%02lld:%02lld.%lld", (ms + 50) / 60000, (ms + 50) / 1000 % 60,
                (ms + 50) / 100 % 10);
  return out;
}

// The result has three characters whatever was earned: 2 gives two filled stars and a hollow one.
std::string stars(int earned) {
  std::string out;
  for (int i = 0; i < 3; ++i) out += i < earned ? "\u2605" : "\u2606";
  return out;
}

// The three runs share one Scenario and so one store, and their order matters: the first writes
// the record, the second meets it again, and the third reads it in the menus.
TEST(BestTimesScenario, ALevelPlayedTwiceKeepsItsFirstTimeAndShowsItOnItsTile) {
  Scenario s("best_times_twice");
  auto first = s.args(kPlayLevel1).run();
  ASSERT_EQ(first.exit_code, 0) << first.stderr_text;
  ASSERT_EQ(first.report["level"]["result"], "complete");
  const json& played = first.report["autopilot"]["levels"][0];
  const json best = first.report["level"]["best"];
  ASSERT_TRUE(best.is_object()) << first.report["level"].dump();
  const double used = played["time_limit"].get<double>() - played["time_left"].get<double>();
  // The record is kept in whole milliseconds while the autopilot reports seconds, hence the
  // tolerance of 1 ms.
  EXPECT_NEAR(best["run_ms"].get<double>(), used * 1000.0, 1.0);
  EXPECT_EQ(best["run_stars"], expected_stars(played["time_left"], played["time_limit"]));
  EXPECT_EQ(best["new_best"], true);
  // Zero stands for no earlier record.
  EXPECT_EQ(best["previous_ms"], 0);
  EXPECT_EQ(best["time_key"], "BestTime_L1_V1");
  EXPECT_EQ(scenario::saved_key(first.report, "BestTime_L1_V1"), best["run_ms"].get<long long>());
  EXPECT_EQ(scenario::saved_key(first.report, "BestStars_L1_V1"), best["run_stars"].get<long long>());
  EXPECT_NE(text_of(first.report["ui"], "Canvas/CompleteDg/Record").find("New best!"), std::string::npos);

  // The same saves and keys give the same run: an equal time is no new best and writes nothing.
  auto second = s.reset_args().args(kPlayLevel1).run();
  ASSERT_EQ(second.exit_code, 0) << second.stderr_text;
  const json again = second.report["level"]["best"];
  ASSERT_TRUE(again.is_object());
  EXPECT_EQ(again["run_ms"], best["run_ms"]) << "a headless play is deterministic";
  EXPECT_EQ(again["new_best"], false);
  EXPECT_EQ(again["previous_ms"], best["run_ms"]);
  EXPECT_EQ(again["best_ms"], best["run_ms"]);
  EXPECT_EQ(scenario::saved_key(second.report, "BestTime_L1_V1"), best["run_ms"].get<long long>());
  // The level tile is compared with this same text further down, so dialog and tile must round
  // alike.
  const std::string clock = tenths(best["run_ms"].get<long long>());
  EXPECT_EQ(text_of(second.report["ui"], "Canvas/CompleteDg/Record"),
            stars(again["run_stars"]) + "\nThis run " + clock + " \u00b7 best " + clock);

  // Level selection, for the cart chosen on the way there, shows the record on level 1's tile only; level 5
  // has one (a store edited by hand) but is still locked.
  auto menus =
      s.reset_args()
          .args({"--set-key", "IsFirstTime=1", "--seconds", "60", "--set-key", "BestTime_L5_V1=9000",
                 "--set-key", "BestStars_L5_V1=3"})
          .script(json::array({{{"wait_active", "Canvas/Menu/PlayBtn"}, {"timeout", 60}},
                               {{"press", "Canvas/Menu/PlayBtn"}},
                               {{"wait_active", "Canvas/SelectBtn"}, {"timeout", 60}},
                               {{"press", "Canvas/SelectBtn"}},
                               {{"wait_active", "Canvas/ScrollView/Levels/Level_1"}, {"timeout", 60}},
                               {{"after", 0.5}, {"end", true}}}))
          .run();
  ASSERT_EQ(menus.exit_code, 0) << menus.stderr_text;
  ASSERT_EQ(menus.report["scene"], "LevelSelection");
  EXPECT_EQ(text_of(menus.report["ui"], "Canvas/ScrollView/Levels/Level_1/Record/Time"), clock);
  EXPECT_EQ(text_of(menus.report["ui"], "Canvas/ScrollView/Levels/Level_2/Record/Time"), "<not shown>")
      << "level 2 is open but has no record";
  EXPECT_EQ(text_of(menus.report["ui"], "Canvas/ScrollView/Levels/Level_5/Record/Time"), "<not shown>")
      << "a record never shows over a lock";
  EXPECT_EQ(text_of(menus.report["ui"], "Canvas/RecordCaption/Text"), "Stars and best times with cart 1");
}

TEST(BestTimesScenario, AFasterRunBeatsASlowerRecordAndAnotherCartKeepsItsOwn) {
  Scenario s("best_times_beaten");
  // The second args call adds to the first list. Starting a new list takes reset_args, as in the
  // test above.
  auto r = s.args(kPlayLevel1)
               .args({"--set-key", "BestTime_L1_V1=29000", "--set-key", "BestStars_L1_V1=1", "--set-key",
                      "BestTime_L1_V2=5000", "--set-key", "BestStars_L1_V2=3"})
               .run();
  ASSERT_EQ(r.exit_code, 0) << r.stderr_text;
  const json best = r.report["level"]["best"];
  ASSERT_TRUE(best.is_object());
  EXPECT_EQ(best["new_best"], true);
  // Cart 2's 5000 ms is the faster of the two seeded times. If the carts shared a record, the
  // previous time would read 5000 and this run would have to beat that instead.
  EXPECT_EQ(best["previous_ms"], 29000);
  EXPECT_LT(best["run_ms"].get<long long>(), 29000);
  EXPECT_EQ(scenario::saved_key(r.report, "BestTime_L1_V1"), best["run_ms"].get<long long>());
  EXPECT_EQ(scenario::saved_key(r.report, "BestTime_L1_V2"), 5000) << "cart 2's record is its own";
  EXPECT_NE(text_of(r.report["ui"], "Canvas/CompleteDg/Record").find("before 00:29.0"), std::string::npos);
}

}  // namespace
