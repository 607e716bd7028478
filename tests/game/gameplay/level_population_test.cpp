// Only the level to be played gets its shoppers and vans built with the gameplay scene.
#include "game/gameplay/level_population.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "tests/game/gameplay/gameplay_world.h"

namespace {

using nlohmann::json;

json level(int number) {
  const std::string n = std::to_string(number);
  return {{"name", "Level" + n},
          {"active", false},
          {"components", {{{"type", "LevelStats"}}}},
          {"children",
           {{{"name", "Spawn"}},
            {{"name", "Crowd"}, {"children", {{{"name", "Walker" + n}}}}},
            {{"name", "Traffic"}, {"children", {{{"name", "Van" + n}}}}}}}};
}

engine::SceneData three_levels() {
  engine::SceneData data;
  data.file = "levels.json";
  data.name = "Levels";
  data.objects = json::array({{{"name", "Levels"}, {"children", {level(1), level(2), level(3)}}},
                              // Not a level: its crowd is built whatever is played.
                              {{"name", "Square"}, {"children", {{{"name", "Crowd"}}}}}});
  return data;
}

TEST(LevelPopulation, OnlyTheChosenLevelAndTheFallbackFirstLevelGetTheirCrowdAndTraffic) {
  struct Case {
    int saved_level;
    bool built[3];  // the population of levels 1 to 3
  };
  const Case cases[] = {
      {2, {true, true, false}},   {3, {true, false, true}},
      {1, {true, false, false}},  {0, {true, false, false}},  // a fresh store: the first level is played
      {99, {true, false, false}},                             // a number that names no level: likewise
  };
  for (const Case& c : cases) {
    test::GameplayWorld w("level_population");
    game::install_level_population_filter(*w.world);
    game::saved::set(*w.world, "LevelNumber", c.saved_level);
    w.world->load_scene_now(three_levels(), "Levels", 0);
    for (int i = 0; i < 3; ++i) {
      const std::string base = "Levels/Level" + std::to_string(i + 1);
      EXPECT_NE(w.world->find(base + "/Spawn"), nullptr) << c.saved_level << " " << base;
      for (const char* part : {"/Crowd", "/Traffic"})
        EXPECT_EQ(w.world->find(base + part) != nullptr, c.built[i]) << c.saved_level << " " << base << part;
    }
    EXPECT_NE(w.world->find("Square/Crowd"), nullptr) << c.saved_level;
  }
}

}  // namespace
