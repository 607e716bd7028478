#include "bench/mall/mall_population.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <glm/glm.hpp>
#include <string>
#include <vector>

#include "app/register_components.h"
#include "engine/scene/scene_file.h"
#include "engine/scene/world.h"
#include "tests/support/scratch_dir.h"

namespace {

using nlohmann::json;

// A 40 m closed loop with two walkers on it (one at 0 m, one at 10 m along), a three-point patrol walker under
// a moved parent, and a car on the loop facing +X.
json small_mall() {
  auto point = [](const char* name, float x, float z) { return json{{"name", name}, {"position", {x, 0, z}}}; };
  auto walker = [](const char* name, float x, float z) {
    return json{
        {"name", name},
        {"position", {x, 0, z}},
        {"components",
         {{{"type", "NavAgent"}},
          {{"type", "Animator"}},
          {{"type", "AgentMover"}, {"path", "Paths/Loop"}},
          {{"type", "CivilianCollisionDetector"}, {"CivilianAnimator", std::string("Crowd/") + name}}}}};
  };
  return json::array({
      {{"name", "Paths"},
       {"children",
        {{{"name", "Loop"},
          {"components", {{{"type", "WaypointPath"}, {"loop", true}}}},
          {"children", {point("A", 0, 0), point("B", 10, 0), point("C", 10, 10), point("D", 0, 10)}}},
         {{"name", "Patrol"}, {"children", {point("T1", 20, 0), point("T2", 24, 0), point("T3", 24, 4)}}}}}},
      {{"name", "Crowd"}, {"children", {walker("First", 0, 0), walker("Second", 10, 0)}}},
      {{"name", "Atrium"},
       {"position", {100, 0, 0}},
       {"children",
        {{{"name", "Guard"},
          {"position", {-80, 0, 0}},
          {"components",
           {{{"type", "NavAgent"}},
            {{"type", "CiviliansPointScript"},
             {"destinationPoints", {"Paths/Patrol/T1", "Paths/Patrol/T2", "Paths/Patrol/T3"}},
             {"CivilianNavmeshAgent", "Atrium/Guard"}}}}}}}},
      {{"name", "Traffic"},
       {"children",
        {{{"name", "Van"},
          {"position", {5, 0, 0}},
          {"rotation", {0, 90, 0}},
          {"components", {{{"type", "PathMover"}, {"path", "Paths/Loop"}}}}}}}},
  });
}

class MallPopulation : public ::testing::Test {
 protected:
  void SetUp() override {
    app::register_all_components();
    loaded_ = load(small_mall());
    ASSERT_TRUE(loaded_);
  }

  // Builds `objects` as a scene in a fresh World: every reference must resolve.
  std::unique_ptr<engine::World> load(const json& objects) {
    const testsupport::ScratchDir scratch("population");
    EXPECT_FALSE(scratch.path().empty());
    if (scratch.path().empty()) return nullptr;
    const auto file = scratch / "small.json";
    std::ofstream(file) << json{{"name", "Small"}, {"objects", objects}}.dump();
    auto data = engine::load_scene(file.string(), ".");
    EXPECT_TRUE(data) << data.error().text();
    if (!data) return nullptr;
    auto world = std::make_unique<engine::World>();
    world->load_scene_now(*data, "Small", 0);
    std::string problems;
    for (const std::string& line : world->log_lines()) problems += line + "\n";
    EXPECT_EQ(world->scene_index(), 0) << problems;
    return world;
  }

  static const json& child(const json& objects, const std::string& parent, const std::string& name) {
    for (const json& o : objects)
      if (o["name"] == parent)
        for (const json& c : o["children"])
          if (c["name"] == name) return c;
    static const json none;
    return none;
  }
  static const json& component(const json& o, const char* type) {
    for (const json& c : o["components"])
      if (c["type"] == type) return c;
    static const json none;
    return none;
  }
  static glm::vec3 position(const json& o) { return {o["position"][0], o["position"][1], o["position"][2]}; }

  std::unique_ptr<engine::World> loaded_;
};

TEST_F(MallPopulation, CopiesOnAPathFillTheStretchUpToTheNextOriginalAndNameThemselves) {
  const auto copied = bench::add_copies(small_mall(), *loaded_, {3, 1});
  ASSERT_TRUE(copied) << copied.error().text();
  const json& out = *copied;
  // First stands at 0 m and Second at 10 m of the 40 m loop: First's copies at 3.3 and 6.7 m (on A-B),
  // Second's at 20 and 30 m (C and D).
  struct Expected {
    const char* name;
    glm::vec3 at;
  };
  const Expected table[] = {{"FirstCopy1", {10.0f / 3, 0, 0}},
                            {"FirstCopy2", {20.0f / 3, 0, 0}},
                            {"SecondCopy1", {10, 0, 10}},
                            {"SecondCopy2", {0, 0, 10}}};
  for (const Expected& e : table) {
    SCOPED_TRACE(e.name);
    const json& copy = child(out, "Crowd", e.name);
    ASSERT_TRUE(copy.is_object());
    EXPECT_LT(glm::distance(position(copy), e.at), 1e-3f);
    EXPECT_EQ(component(copy, "AgentMover")["path"], "Paths/Loop");
    EXPECT_EQ(component(copy, "CivilianCollisionDetector")["CivilianAnimator"], std::string("Crowd/") + e.name);
  }
  EXPECT_EQ(child(out, "Crowd", "First")["position"], small_mall()[1]["children"][0]["position"]);
  EXPECT_TRUE(load(out));
}

TEST_F(MallPopulation, PatrolCopiesStartAtTheNextPointsInTheirParentsFrame) {
  const auto copied = bench::add_copies(small_mall(), *loaded_, {3, 1});
  ASSERT_TRUE(copied) << copied.error().text();
  const json& out = *copied;
  const json& parent = out[2];
  ASSERT_EQ(parent["children"].size(), 3u);
  const json& copy = parent["children"][1];
  EXPECT_EQ(copy["name"], "GuardCopy1");
  // T2 is at (24, 0, 0) in the world; the Atrium stands at x = 100.
  EXPECT_LT(glm::distance(position(copy), glm::vec3(-76, 0, 0)), 1e-3f);
  const json& patrol = component(copy, "CiviliansPointScript");
  EXPECT_EQ(patrol["destinationPoints"], json({"Paths/Patrol/T2", "Paths/Patrol/T3", "Paths/Patrol/T1"}));
  EXPECT_EQ(patrol["CivilianNavmeshAgent"], "Atrium/GuardCopy1");
  EXPECT_TRUE(load(out));
}

TEST_F(MallPopulation, CarCopiesFaceAlongThePathAndScaleOneChangesNothing) {
  const auto copied = bench::add_copies(small_mall(), *loaded_, {1, 4});
  ASSERT_TRUE(copied) << copied.error().text();
  const json& out = *copied;
  // The van at 5 m: copies at 15 m (B-C, heading +Z), 25 m (C-D, heading -X) and 35 m (D-A, heading -Z).
  const float yaws[] = {0.0f, -90.0f, 180.0f};
  for (int k = 1; k <= 3; ++k) {
    const json& copy = child(out, "Traffic", "VanCopy" + std::to_string(k));
    ASSERT_TRUE(copy.is_object()) << k;
    const float yaw = copy["rotation"][1];
    EXPECT_NEAR(std::remainder(yaw - yaws[k - 1], 360.0f), 0.0f, 1e-3f) << k;
  }
  EXPECT_EQ(child(out, "Crowd", "FirstCopy1"), json());
  EXPECT_EQ(bench::add_copies(small_mall(), *loaded_, {1, 1}).value(), small_mall());
}

// Exact numbers count every active walker (First, Second and Guard, in scene order) and car (Van): fewer
// switches off the last ones, more spreads copies over the walkers that walk somewhere and over the cars.
TEST_F(MallPopulation, ExactNumbersSwitchOffOrSpreadCopies) {
  struct Case {
    bench::PopulationScale scale;
    std::vector<std::string> on, off;  // "Parent/Name"
  };
  const Case cases[] = {
      {{1, 1, 2, 0}, {"Crowd/First", "Crowd/Second", "Traffic/Van"}, {"Atrium/Guard"}},
      {{1, 1, 7, 0},
       {"Crowd/FirstCopy1", "Crowd/FirstCopy2", "Crowd/SecondCopy1", "Atrium/GuardCopy1"},
       {"Crowd/FirstCopy3", "Crowd/SecondCopy2", "Atrium/GuardCopy2"}},
      {{1, 1, 0, 3}, {"Traffic/VanCopy1", "Traffic/VanCopy2"}, {"Traffic/VanCopy3"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message()
                 << c.scale.civilian_count << " walkers, " << c.scale.car_count << " cars");
    const auto copied = bench::add_copies(small_mall(), *loaded_, c.scale);
    ASSERT_TRUE(copied) << copied.error().text();
    const json& out = *copied;
    auto wanted = [&](const std::string& at, bool on) {
      const auto slash = at.find('/');
      const json& o = child(out, at.substr(0, slash), at.substr(slash + 1));
      // Not there at all counts as off for a copy; an original stays, switched off.
      EXPECT_EQ(o.is_object() && o.value("active", true), on) << at;
    };
    for (const std::string& at : c.on) wanted(at, true);
    for (const std::string& at : c.off) wanted(at, false);
    EXPECT_TRUE(load(out));
  }
}

TEST_F(MallPopulation, ARouteMissingFromTheSceneIsNamed) {
  json objects = small_mall();
  objects[1]["children"][0]["components"][2]["path"] = "Paths/Gone";
  const auto copied = bench::add_copies(objects, *loaded_, {2, 1});
  ASSERT_FALSE(copied);
  EXPECT_EQ(copied.error().place, "Crowd/First") << copied.error().text();
  EXPECT_NE(copied.error().message.find("Paths/Gone"), std::string::npos) << copied.error().text();
}

}  // namespace
