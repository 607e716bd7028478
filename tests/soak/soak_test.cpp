// Five minutes of game time of the autopilot looping levels on the real binary, checked for leaks through
// the report's records of each scene load: a scene and level loaded again must hold the same objects,
// components, timed sequences, delayed calls, bodies and agents as before, and memory must not creep.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <utility>

#include "tests/scenario/scenario.h"

namespace {

using nlohmann::json;

// Live heap bytes of the mall may move this much between two loads of the same level: a leak shows here
// first. Measured over these five minutes, from the second load of each level on: under 0.5 %.
constexpr double kHeapTolerance = 0.02;
// Resident memory follows the live heap (free pages go back at each scene load and there is one arena), plus
// where the allocator happens to place the scene among the few long-lived blocks of the run (log lines,
// records): 1.1 to 2.0 % over twenty runs of these minutes on one machine, so 2 % would fail now and then
// without any leak. The menus are counted but not weighed: their few megabytes sit among pages of the last
// mall that those blocks keep, so a few of them move a menu by several percent.
constexpr double kRssTolerance = 0.03;

const char* const kCounts[] = {"objects",       "components",     "sequences",
                               "delayed_calls", "physics_bodies", "nav_agents"};

TEST(Soak, LoopedLevelsComeBackToTheSameCountsAndMemory) {
  scenario::Scenario s("soak");
  // Starting at the last level of the round sends its first completion home through the menus, so every
  // record after the start scene's own comes after the first run of each path the loop takes.
  auto r = s.args({"--autoplay", "--loop", "--loop-to", "3", "--level", "3", "--set-key", "UnlockLevels=3",
                   "--seconds", "300"})
               .run();
  ASSERT_EQ(r.exit_code, 0) << r.stderr_text;
  const json& levels = r.report["autopilot"]["levels"];
  ASSERT_GE(levels.size(), 7u) << "the loop should have gone round at least twice";
  for (std::size_t i = 0; i + 1 < levels.size(); ++i) {
    ASSERT_EQ(levels[i]["result"], "complete") << "level " << levels[i]["level"];
    EXPECT_EQ(levels[i + 1]["level"], levels[i]["level"].get<int>() % 3 + 1) << "played in round order";
  }

  const json& loads = r.report["scene_loads"];
  ASSERT_GT(loads.size(), 1u);
  std::map<std::pair<std::string, int>, const json*> first_seen;
  std::map<std::pair<std::string, int>, const json*> warmed_up;
  int repeats = 0;
  for (std::size_t i = 1; i < loads.size(); ++i) {
    const json& load = loads[i];
    const auto key = std::make_pair(load["scene"].get<std::string>(), load["level"].get<int>());
    const std::string where = key.first + " level " + std::to_string(key.second) + " at frame " +
                              std::to_string(load["frame"].get<long long>());
    auto [it, fresh] = first_seen.emplace(key, &load);
    if (fresh) continue;
    ++repeats;
    const json& before = *it->second;
    for (const char* count : kCounts) EXPECT_EQ(load[count], before[count]) << count << " of " << where;
    if (key.first != "GamePlay") continue;
    // Memory is weighed from a level's second load on: the first round leaves a one-time step of about 2 %
    // in the mall (a few long-lived blocks of the run settle in, sized by the scene), flat afterwards, while
    // a leak keeps climbing round after round.
    auto [warm, first_repeat] = warmed_up.emplace(key, &load);
    if (first_repeat) continue;
    for (const auto& [memory, tolerance] :
         {std::pair{"heap_mb", kHeapTolerance}, std::pair{"rss_mb", kRssTolerance}}) {
      const double was = (*warm->second)[memory].get<double>();
      EXPECT_NEAR(load[memory].get<double>(), was, was * tolerance) << memory << " of " << where;
    }
  }
  // The ad manager survives every load and its waits follow the adverts, so its sequences are not compared
  // load by load; a leak among them would pile up over the run instead.
  std::size_t most_early = 0;
  std::size_t most_late = 0;
  for (std::size_t i = 0; i < loads.size(); ++i) {
    std::size_t& most = i < loads.size() / 2 ? most_early : most_late;
    most = std::max(most, loads[i]["persistent_sequences"].get<std::size_t>());
  }
  EXPECT_LE(most_late, most_early + 1) << "sequences of objects kept across loads pile up";
  EXPECT_GE(first_seen.count({"GamePlay", 1}), 1u);
  EXPECT_GE(first_seen.count({"MainMenu", 0}), 1u);
  EXPECT_GE(repeats, 8) << "scenes came back too seldom to tell a leak";
}

}  // namespace
