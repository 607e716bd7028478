// The levels are winnable and the clock matters: the autopilot, driving as a player does, completes every
// main level with each of two carts using at most 80% of the level's time, and a player who accepts the
// mission and then does nothing runs out of time.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <tuple>

#include "tests/scenario/scenario.h"

namespace {

using scenario::Scenario;

constexpr int kLevels = 15;
// Headless frames are not paced by real time; 30 per second keeps the physics at 50 steps per game second.
const std::string kFps = "30";

// A main level's data file. Paths are built whole: a checkout may sit at a long path.
std::filesystem::path level_file(int level) {
  const std::string number = (level < 10 ? "0" : "") + std::to_string(level);
  return std::filesystem::path(MALLCART_SOURCE_DIR) / "assets/levels/main" / ("level_" + number + ".json");
}

// The level's time limit as its data file states it.
double time_limit(int level) {
  std::ifstream in(level_file(level));
  nlohmann::json doc = nlohmann::json::parse(in, nullptr, false);
  if (doc.is_discarded()) return -1.0;
  for (const auto& c : doc["object"]["components"])
    if (c.value("type", "") == "LevelStats") return c.value("time", -1.0);
  return -1.0;
}

// The vans a level brings of its own (beside the mall's): a level from 4 on that starts on the entrance road
// starts with a van behind the cart in its lane.
int own_vans(int level) {
  std::ifstream in(level_file(level));
  nlohmann::json doc = nlohmann::json::parse(in, nullptr, false);
  if (doc.is_discarded()) return 0;
  for (const auto& c : doc["object"]["children"])
    if (c.value("name", "") == "Traffic")
      return static_cast<int>(c.value("children", nlohmann::json::array()).size());
  return 0;
}

int count_lines(const nlohmann::json& report, const std::string& line) {
  int n = 0;
  for (const auto& l : report["log"]) n += l == line;
  return n;
}

class AutopilotLevel : public ::testing::TestWithParam<std::tuple<int, int>> {};

TEST_P(AutopilotLevel, CompletesWithAFifthOfTheTimeLeft) {
  const auto [level, cart] = GetParam();
  const double limit = time_limit(level);
  ASSERT_GT(limit, 0.0) << "level " << level << " has no time limit";
  Scenario s("level" + std::to_string(level) + "cart" + std::to_string(cart));
  s.args({"--level", std::to_string(level), "--vehicle", std::to_string(cart), "--autoplay", "--exit-on-result",
          "--fps", kFps, "--seconds", std::to_string(static_cast<int>(limit) + 120)});
  auto r = s.run();
  ASSERT_EQ(r.exit_code, 0) << r.stderr_text;
  ASSERT_TRUE(r.report.contains("autopilot")) << r.stderr_text;
  const auto& played = r.report["autopilot"]["levels"];
  ASSERT_EQ(played.size(), 1u);
  const auto& p = played[0];
  EXPECT_EQ(p["level"], level);
  EXPECT_EQ(p["vehicle"], cart);
  EXPECT_EQ(p["result"], "complete");
  EXPECT_EQ(p["objectives_done"], p["objectives_total"]);
  EXPECT_DOUBLE_EQ(p["time_limit"].get<double>(), limit);
  EXPECT_LE(p["time_used"].get<double>(), 0.8 * limit)
      << "level " << level << " with cart " << cart << " used " << p["time_used"] << " of " << limit << " s";
  // One countdown for the whole level: the briefing after each cut-scene resumes it where it halted.
  EXPECT_NEAR(p["time_left"].get<double>(), limit - p["time_used"].get<double>(), 0.25)
      << "level " << level << ": the countdown was refilled during the level";
  // Every parking of the chain paid its coins.
  EXPECT_EQ(scenario::saved_key(r.report, "GameEconomy"), 1000LL * p["objectives_total"].get<int>());
  EXPECT_EQ(scenario::saved_key(r.report, "LevelNumber"), level < kLevels ? level + 1 : level);

  // The world the level is played in: a crowd, vans, and what they did.
  const auto& world = r.report["world"];
  // A busy mall: at least 60 shoppers in the first level, growing to 150 by the last.
  EXPECT_GE(world["live_shoppers"].get<int>(), 60 + 90 * (level - 1) / (kLevels - 1));
  EXPECT_GE(world["live_vans"].get<int>(), 2);
  EXPECT_GT(world["gate_openings_by_traffic"].get<int>() + world["door_openings_by_traffic"].get<int>(), 0)
      << "the vans pass the service gate and the yard door";
  if (own_vans(level) > 0) {
    EXPECT_GE(world["traffic_halts_by_player"].get<int>(), 1)
        << "the route crosses traffic in level " << level;
    EXPECT_GE(world["traffic_resumes"].get<int>(), 1);
  }
  // One hit per contact: a civilian already down is not hit again, and each counted hit wrote its line.
  EXPECT_EQ(world["civilian_hits"], world["civilians_downed"]);
  if (r.report["log_omitted"] == 0) {
    EXPECT_EQ(world["civilian_hits"].get<int>(), count_lines(r.report, "AAA") + count_lines(r.report, "BBB"));
  }
}

INSTANTIATE_TEST_SUITE_P(MainLevels, AutopilotLevel,
                         ::testing::Combine(::testing::Range(1, kLevels + 1), ::testing::Values(1, 2)),
                         [](const auto& info) {
                           return "Level" + std::to_string(std::get<0>(info.param)) + "Cart" +
                                  std::to_string(std::get<1>(info.param));
                         });

class IdleLevel : public ::testing::TestWithParam<int> {};

TEST_P(IdleLevel, EndsInTimeUp) {
  const int level = GetParam();
  const double limit = time_limit(level);
  ASSERT_GT(limit, 0.0);
  Scenario s("idle" + std::to_string(level));
  s.args({"--level", std::to_string(level), "--vehicle", "1", "--exit-on-result", "--fps", kFps, "--seconds",
          std::to_string(static_cast<int>(limit) + 120)});
  // Accept the mission (which starts the clock), then keep hands off.
  s.script(nlohmann::json::array({{{"wait_active", "Canvas/MissionBox/OkBtn"}, {"timeout", 60}},
                                  {{"press", "Canvas/MissionBox/OkBtn"}}}));
  auto r = s.run();
  ASSERT_EQ(r.exit_code, 0) << r.stderr_text;
  EXPECT_EQ(r.report["level"]["result"], "timeup");
  EXPECT_EQ(r.report["level"]["objectives_done"], 0);
  EXPECT_GE(r.report["game_seconds"].get<double>(), limit);
}

INSTANTIATE_TEST_SUITE_P(MainLevels, IdleLevel, ::testing::Range(1, kLevels + 1),
                         [](const auto& info) { return "Level" + std::to_string(info.param); });

}  // namespace

namespace {

// A fresh installation played from the first screen: consent, menus, every level in turn.
TEST(AutopilotRun, PlaysFromTheFirstScreenThroughEveryLevel) {
  Scenario s("fullrun");
  s.args({"--autoplay", "--fps", kFps, "--seconds", "3600"});
  auto r = s.run();
  ASSERT_EQ(r.exit_code, 0) << r.stderr_text;
  const auto& played = r.report["autopilot"]["levels"];
  ASSERT_EQ(played.size(), static_cast<std::size_t>(kLevels)) << r.report["autopilot"].dump();
  int parkings = 0;
  for (int i = 0; i < kLevels; ++i) {
    EXPECT_EQ(played[i]["level"], i + 1);
    EXPECT_EQ(played[i]["result"], "complete") << "level " << i + 1;
    parkings += played[i]["objectives_total"].get<int>();
  }
  EXPECT_TRUE(r.report["autopilot"]["done"].get<bool>());
  EXPECT_EQ(scenario::saved_key(r.report, "UnlockLevels"), kLevels);
  EXPECT_EQ(scenario::saved_key(r.report, "IsFirstTime"), 1);
  EXPECT_EQ(scenario::saved_key(r.report, "GameEconomy"), 1000LL * parkings);
  // It came through the menus, not straight into play.
  for (const char* scene : {"MainMenu", "VehicleSelection", "LevelSelection", "GamePlay"}) {
    bool seen = false;
    for (const auto& name : r.report["scenes_loaded"]) seen = seen || name == scene;
    EXPECT_TRUE(seen) << scene;
  }
}

// The small gameplay fixture: an ordinary stop, and a shopping stop followed by a parking on the same spot.
TEST(AutopilotRun, PlaysTheGameplayFixture) {
  for (int level : {1, 2}) {
    Scenario s("fixture" + std::to_string(level));
    s.args({"--flow", "fixture", "--level", std::to_string(level), "--autoplay", "--exit-on-result", "--fps", kFps,
            "--seconds", "200"});
    auto r = s.run();
    ASSERT_EQ(r.exit_code, 0) << r.stderr_text;
    ASSERT_EQ(r.report["autopilot"]["levels"].size(), 1u);
    EXPECT_EQ(r.report["autopilot"]["levels"][0]["result"], "complete") << "fixture level " << level;
  }
}

}  // namespace

namespace {

constexpr int kTemplateLevels = 12;

class TemplateLevel : public ::testing::TestWithParam<int> {};

TEST_P(TemplateLevel, CompletesWithAFifthOfTheTimeLeft) {
  const int level = GetParam();
  Scenario s("template" + std::to_string(level));
  s.args({"--flow", "template", "--level", std::to_string(level), "--autoplay", "--exit-on-result", "--fps", kFps,
          "--seconds", "600"});
  auto r = s.run();
  ASSERT_EQ(r.exit_code, 0) << r.stderr_text;
  const auto& played = r.report["autopilot"]["levels"];
  ASSERT_EQ(played.size(), 1u) << r.report["autopilot"].dump();
  const auto& p = played[0];
  EXPECT_EQ(p["level"], level);
  EXPECT_EQ(p["result"], "complete");
  EXPECT_EQ(p["objectives_done"], p["objectives_total"]);
  EXPECT_GT(p["time_limit"].get<double>(), 0.0);
  EXPECT_LE(p["time_used"].get<double>(), 0.8 * p["time_limit"].get<double>());
  EXPECT_EQ(scenario::saved_key(r.report, "CurrentLevel"), level - 1);
}

// Left alone after the mission is accepted, a template level is lost when its clock runs out.
TEST_P(TemplateLevel, LeftAloneIsLost) {
  const int level = GetParam();
  Scenario s("templateidle" + std::to_string(level));
  s.args({"--flow", "template", "--level", std::to_string(level), "--fps", kFps, "--seconds", "200"});
  s.script(nlohmann::json::array({{{"wait_active", "Canvas/MissionBox/OkBtn"}, {"timeout", 60}},
                                  {{"press", "Canvas/MissionBox/OkBtn"}}}));
  auto r = s.run();
  ASSERT_EQ(r.exit_code, 0) << r.stderr_text;
  bool lose_shown = false, win_shown = false;
  for (const auto& item : r.report["ui"]) {
    const std::string path = item.value("path", "");
    lose_shown = lose_shown || path.starts_with("Canvas/LoseDialouge");
    win_shown = win_shown || path.starts_with("Canvas/WinDialouge");
  }
  EXPECT_TRUE(lose_shown);
  EXPECT_FALSE(win_shown);
}

INSTANTIATE_TEST_SUITE_P(TemplateLevels, TemplateLevel, ::testing::Range(1, kTemplateLevels + 1),
                         [](const auto& info) { return "Level" + std::to_string(info.param); });

}  // namespace

namespace {

// The gameplay scene, with every level file it pulls in, loads without a single error.
TEST(MallScene, Validates) {
  Scenario s("validate");
  s.args({"validate", std::string(MALLCART_SOURCE_DIR) + "/assets/scenes/main/gameplay.json"});
  auto r = s.run();
  EXPECT_EQ(r.exit_code, 0) << r.stderr_text;
}

// A level file refers to objects of the mall it is placed in, so it is judged inside the source tree's own
// scenes, where the build's copy of them would name it by another path and find nothing. Each level expands
// the whole mall once: a test of this label, which the sanitizer pass leaves out.
TEST(MallScene, EachLevelFileValidatesInTheMallItIsPlacedIn) {
  std::vector<std::string> args{"validate"};
  for (const auto& entry :
       std::filesystem::directory_iterator(std::string(MALLCART_SOURCE_DIR) + "/assets/levels/main"))
    if (entry.path().extension() == ".json") args.push_back(entry.path().string());
  ASSERT_GT(args.size(), 15u);
  Scenario s("validate_levels");
  auto r = s.args(args).run();
  EXPECT_EQ(r.exit_code, 0) << r.stderr_text;
}

}  // namespace
