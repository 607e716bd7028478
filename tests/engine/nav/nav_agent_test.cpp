/*
 * Walks agents through a World frame by frame and checks where they end up, how they turn and what
 * they report. The fixture installs a NavSystem and builds its ground from box components; the
 * mesh appears during a tick, so its tests tick once before giving a walker a destination. After
 * that they change fields, objects or the time scale and let more frames pass. The last two tests
 * set up their own World, one with no NavSystem and one filled from a scene file.
 */
#include "engine/nav/nav_agent.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <glm/geometric.hpp>

#include "engine/behaviour/registry.h"
#include "engine/nav/nav_area.h"
#include "engine/nav/nav_focus.h"
#include "engine/nav/nav_mesh_box.h"
#include "engine/nav/nav_system.h"
#include "engine/nav/register_nav_components.h"
#include "engine/scene/scene_file.h"
#include "engine/scene/world.h"
#include "tests/support/scratch_dir.h"

namespace engine {
namespace {

constexpr double kFrame = 1.0 / 60.0;

// Height is left out because a walker may stand slightly above or below the point it is measured
// against.
float flat_distance(glm::vec3 a, glm::vec3 b) { return glm::length(glm::vec2(a.x - b.x, a.z - b.z)); }

// The scene of the crowd tests, made of components: a 30 m floor split by a 20 m wall, and an island.
class NavAgentTest : public ::testing::Test {
 protected:
  // NavSystem::install needs a finished world, which holds because world is declared before nav
  // and members are initialised in that order.
  NavAgentTest() : nav(NavSystem::install(world)) {
    register_nav_components(ComponentRegistry::global());
    // The floor spans -15 to 15 in x and z. The wall spans -10 to 10 in z, leaving 5 m open at
    // both ends, and the island starts at x = 40, so 25 m of nothing separates it from the floor.
    box("Floor", {0, 0, 0}, {30, 0, 30}, false);
    box("Wall", {0, 1, 0}, {1, 2, 20}, true);
    box("Island", {45, 0, 0}, {10, 0, 10}, false);
  }
  NavMeshBox& box(const std::string& name, glm::vec3 at, glm::vec3 size, bool carve) {
    SceneObject& o = world.create_object(name);
    o.set_position(at);
    auto& b = o.add_component<NavMeshBox>();
    b.size = size;
    b.carve = carve;
    return b;
  }
  NavAgent& walker(glm::vec3 at, const std::string& name = "Walker") {
    SceneObject& o = world.create_object(name);
    o.set_position(at);
    return o.add_component<NavAgent>();
  }
  void run(double seconds) {
    // The division can land just under a whole number, and truncating would then lose a frame;
    // rounding makes 0.5 s exactly 30 ticks.
    for (int i = 0, n = static_cast<int>(std::lround(seconds / kFrame)); i < n; ++i) world.tick(kFrame);
  }

  World world;
  NavSystem& nav;
};

TEST_F(NavAgentTest, WalkerGoesAroundTheWallFacingTheWayItWalks) {
  // The walker starts 0.3 m above the floor, so the height check after the first tick shows that
  // it was set down on the mesh.
  NavAgent& a = walker({-8, 0.3f, 0});
  world.tick(kFrame);  // the mesh is built at the start of the frame and the agent stands on it
  ASSERT_TRUE(nav.last_build().built) << nav.last_build().error;
  ASSERT_TRUE(a.on_mesh());
  EXPECT_NEAR(a.object().position().y, 0.0f, 0.15f);
  ASSERT_TRUE(a.set_destination({8, 0, 0}));
  EXPECT_TRUE(a.route_pending());
  EXPECT_GT(a.remaining_distance(), 15.0f);  // the straight-line estimate until the path is planned
  world.tick(kFrame);
  ASSERT_FALSE(a.route_pending());
  // Even a walker with no width must go 12.5 m to the wall's end, 1 m across it and 12.5 m back,
  // 26 m in all. A bound of 24 therefore rules out the straight 16 m.
  EXPECT_GT(a.remaining_distance(), 24.0f);  // the way around the wall

  float last = a.remaining_distance();
  int moving = 0;
  int facing = 0;
  bool arrived = false;
  for (int frame = 0; frame < 60 * 20 && !arrived; ++frame) {
    world.tick(kFrame);
    const float left = a.remaining_distance();
    ASSERT_LE(left, last + 0.05f) << "frame " << frame;
    last = left;
    const glm::vec3 v = a.velocity();
    // Slow frames are skipped because the direction of a tiny velocity means little and a zero one
    // cannot be normalised. A dot product of 0.9 allows about 26 degrees between facing and
    // walking.
    if (glm::length(v) > 1.0f) {
      ++moving;
      if (glm::dot(a.object().forward(), glm::normalize(v)) > 0.9f) ++facing;
    }
    const glm::vec3 p = a.object().position();
    // Beside the wall, whose face is at 0.5 m, the walker's centre must stay at least 0.4 m clear
    // of it. Past the ends, where it crosses x = 0, the check does not apply.
    if (std::abs(p.z) < 10.0f) {
      EXPECT_GE(std::abs(p.x), 0.9f) << "inside the wall at frame " << frame;
    }
    arrived = flat_distance(a.object().position(), {8, 0, 0}) < 0.2f;
  }
  EXPECT_TRUE(arrived);
  EXPECT_EQ(a.path_status(), NavPathStatus::complete);
  // Without a minimum number of moving frames, the share of facing ones could pass on a handful of
  // samples.
  EXPECT_GT(moving, 200);
  EXPECT_GT(facing, moving * 8 / 10) << "turns toward the walking direction";
}

TEST_F(NavAgentTest, NothingWalksWhileTheTimeScaleIsZero) {
  NavAgent& a = walker({-8, 0, -12});
  world.tick(kFrame);
  a.set_destination({8, 0, -12});
  run(0.5);
  world.set_time_scale(0.0);
  const glm::vec3 held = a.object().position();
  run(2.0);
  EXPECT_EQ(a.object().position(), held);
  world.set_time_scale(1.0);
  // No new destination is given here, so walking on shows that the old one outlived the pause.
  run(0.5);
  EXPECT_GT(flat_distance(a.object().position(), held), 0.5f);
}

TEST_F(NavAgentTest, StoppedWalkerStandsAndWalksOnWhenReleased) {
  NavAgent& a = walker({-8, 0, -12});
  world.tick(kFrame);
  a.set_destination({8, 0, -12});
  run(1.0);
  a.stopped = true;
  // stopped is a plain field that the agent picks up on an update, so one tick has to pass before
  // the resting position is taken.
  world.tick(kFrame);
  const glm::vec3 held = a.object().position();
  run(2.0);
  EXPECT_LT(flat_distance(a.object().position(), held), 1e-4f);
  a.stopped = false;
  run(8.0);
  EXPECT_LT(flat_distance(a.object().position(), {8, 0, -12}), 0.2f);
}

TEST_F(NavAgentTest, DisabledOrInactiveWalkerStandsAndForgetsItsWay) {
  // The lambdas capture nothing and so convert to plain function pointers. Switching off the
  // component and switching off its object must behave alike.
  struct Case {
    const char* name;
    void (*off)(NavAgent&);
    void (*on)(NavAgent&);
  };
  const Case cases[] = {
      {"component disabled", [](NavAgent& a) { a.set_enabled(false); },
       [](NavAgent& a) { a.set_enabled(true); }},
      {"object inactive", [](NavAgent& a) { a.object().set_active(false); },
       [](NavAgent& a) { a.object().set_active(true); }},
  };
  for (const Case& c : cases) {
    NavAgent& a = walker({-8, 0, -12}, c.name);
    world.tick(kFrame);
    a.set_destination({8, 0, -12});
    run(1.0);
    // Counting, rather than just finding, also catches an agent listed twice after it has been
    // switched back on.
    auto listed = [&] { return std::count(nav.enabled_agents().begin(), nav.enabled_agents().end(), &a); };
    EXPECT_EQ(listed(), 1) << c.name;
    c.off(a);
    // No tick comes between switching off and this check: the list has to be right at once, and
    // likewise on_mesh after switching on.
    EXPECT_EQ(listed(), 0) << c.name << ": still among the enabled agents";
    const glm::vec3 held = a.object().position();
    run(2.0);
    EXPECT_EQ(a.object().position(), held) << c.name;
    EXPECT_FALSE(a.on_mesh()) << c.name;
    EXPECT_FALSE(a.set_destination({8, 0, -12})) << c.name;
    c.on(a);
    EXPECT_TRUE(a.on_mesh()) << c.name;
    EXPECT_FALSE(a.destination()) << c.name;
    run(1.0);
    EXPECT_LT(flat_distance(a.object().position(), held), 1e-3f) << c.name;
    EXPECT_EQ(listed(), 1) << c.name;
    // The address is kept for comparison only and is not dereferenced after the object is
    // destroyed.
    const NavAgent* gone = &a;
    world.destroy(a.object());
    world.tick(kFrame);
    EXPECT_EQ(std::count(nav.enabled_agents().begin(), nav.enabled_agents().end(), gone), 0) << c.name;
  }
}

TEST_F(NavAgentTest, MovingTheObjectTakesTheAgentAlong) {
  NavAgent& a = walker({-8, 0, 0});
  world.tick(kFrame);
  a.set_destination({8, 0, -12});
  run(0.5);
  a.object().set_position({5, 0, -12});  // e.g. put on a spawn point by level code
  // Only 3 m remain from the new spot, which fits in two seconds. From the old side of the wall it
  // would be a walk around its end, so arriving proves that the agent moved with its object.
  run(2.0);
  EXPECT_LT(flat_distance(a.object().position(), {8, 0, -12}), 0.2f);
}

TEST_F(NavAgentTest, ChangedFieldsApplyAtTheNextUpdate) {
  NavAgent& a = walker({-10, 0, -12});
  world.tick(kFrame);
  a.set_destination({10, 0, -12});
  a.speed = 0.09f;  // a walker slowed down near the player's vehicle
  // At 0.09 m/s three seconds cover about 0.27 m, leaving nearly all of the 20 m for the faster
  // part.
  run(3.0);
  EXPECT_LE(glm::length(a.velocity()), 0.09f + 1e-3f);
  a.speed = 1.5f;
  run(2.0);
  EXPECT_NEAR(glm::length(a.velocity()), 1.5f, 0.05f);
}

// The focus follows its object each frame and goes with it: walkers far from the player get the light work.
TEST_F(NavAgentTest, AFocusOnThePlayerGivesFarWalkersTheLightWork) {
  NavAgent& near = walker({-8, 0.3f, 0}, "Near");
  NavAgent& far = walker({8, 0.3f, 12}, "Far");
  SceneObject& player = world.create_object("Player");
  player.set_position({-10, 0, 0});
  NavFocus& focus = player.add_component<NavFocus>();
  // The player is 2 m from Near and about 21.6 m from Far, well on either side of this 10 m limit.
  // After the move to (8, 0, 10) the two swap: Far is 2 m away and Near about 18.9 m.
  focus.near_distance = 10.0f;
  world.tick(kFrame);
  world.tick(kFrame);
  ASSERT_TRUE(nav.crowd());
  EXPECT_EQ(nav.focus(), player.position());
  EXPECT_FALSE(nav.crowd()->far(near.crowd_id()));
  EXPECT_TRUE(nav.crowd()->far(far.crowd_id()));

  player.set_position({8, 0, 10});
  world.tick(kFrame);
  world.tick(kFrame);
  EXPECT_TRUE(nav.crowd()->far(near.crowd_id())) << "the player drove off";
  EXPECT_FALSE(nav.crowd()->far(far.crowd_id()));

  focus.set_enabled(false);
  // The system drops the focus as soon as the component is disabled, but the walkers are sorted
  // again only in the next tick.
  EXPECT_FALSE(nav.focus());
  world.tick(kFrame);
  EXPECT_FALSE(nav.crowd()->far(near.crowd_id()) || nav.crowd()->far(far.crowd_id()));
}

TEST_F(NavAgentTest, IslandDestinationIsPartialWithinAFrame) {
  NavAgent& a = walker({-8, 0, 0});
  world.tick(kFrame);
  // The call succeeds because the point lies on the mesh; that no ground leads there shows up in
  // the path status.
  ASSERT_TRUE(a.set_destination({45, 0, 0}));
  world.tick(kFrame);
  EXPECT_EQ(a.path_status(), NavPathStatus::partial);
  EXPECT_TRUE(std::isfinite(a.remaining_distance()));
}

TEST_F(NavAgentTest, BadSurfaceSettingsAreLoggedWithTheObjectAndNobodyWalks) {
  SceneObject& s = world.create_object("Navigation");
  // A cell size of zero makes the build fail, so there is no mesh to stand on and later requests
  // return false.
  s.add_component<NavArea>().settings.cell_size = 0.0f;
  NavAgent& a = walker({-8, 0, 0});
  world.tick(kFrame);
  EXPECT_FALSE(nav.last_build().built);
  EXPECT_FALSE(a.on_mesh());
  EXPECT_FALSE(a.set_destination({8, 0, 0}));
  const auto& log = world.log_lines();
  // One line must name both the object and the setting, so that whoever edits the scene can find
  // the value.
  EXPECT_TRUE(std::any_of(log.begin(), log.end(), [](const std::string& l) {
    return l.find("navmesh of Navigation") != std::string::npos && l.find("cell_size") != std::string::npos;
  })) << (log.empty() ? "" : log.back());
}

TEST(NavAgentWithoutSystem, SaysSoInTheLog) {
  register_nav_components(ComponentRegistry::global());
  World world;
  SceneObject& o = world.create_object("Lonely");
  NavAgent& a = o.add_component<NavAgent>();
  // With no system to ask, the request is refused and logged under the object's name instead of
  // failing silently.
  EXPECT_FALSE(a.set_destination({1, 0, 1}));
  ASSERT_FALSE(world.log_lines().empty());
  EXPECT_EQ(world.log_lines().back(), "NavAgent Lonely: no NavSystem in this world");
}

TEST(NavScene, SceneFileDescribesTheWalkableGroundAndTheWalkers) {
  register_nav_components(ComponentRegistry::global());
  World world;
  NavSystem& nav = NavSystem::install(world);
  const testsupport::ScratchDir scratch("nav-scene");
  ASSERT_FALSE(scratch.path().empty());
  const std::filesystem::path& dir = scratch.path();
  const std::string path = (dir / "mall.json").string();
  // The temporary stream closes the file at the end of this statement, before load_scene reads it.
  std::ofstream(path) << R"({"name": "Mall", "objects": [
    {"name": "Navigation", "components": [{"type": "NavArea", "voxel_size": 0.2, "agent_radius": 0.4}]},
    {"name": "Floor", "position": [0, -0.1, 0], "components": [{"type": "NavMeshBox", "size": [30, 0.2, 30]}]},
    {"name": "Kiosk", "position": [0, 0, 0], "rotation": [0, 45, 0],
     "components": [{"type": "NavMeshBox", "size": [4, 2, 4], "carve": true}]},
    {"name": "Civilian", "position": [-6, 0, 0],
     "components": [{"type": "NavAgent", "speed": 1.5, "turn_speed": 360, "stop_distance": 0.5,
                     "radius": 0.3, "stopped": false}]}]})";
  auto data = load_scene(path, dir.string());
  ASSERT_TRUE(data) << data.error().text();
  // The mesh is ready when this call returns, so the checks below need no tick.
  world.load_scene_now(*data, "Mall", 0);
  ASSERT_TRUE(nav.last_build().built) << nav.last_build().error;
  NavAgent* a = world.find("Civilian")->find_component<NavAgent>();
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(a->speed, 1.5f);
  EXPECT_EQ(a->radius, 0.3f);
  ASSERT_TRUE(a->on_mesh());

  // The kiosk, turned 45 degrees, reaches 2.83 m along the axes; with the 0.4 m radius the ground starts past it.
  const auto snapped = nav.mesh()->nearest_point({0, 0, 0.1f});
  ASSERT_TRUE(snapped);
  // The bound is the smallest distance possible in any direction: 2 m from the centre to a face of
  // the kiosk plus the 0.4 m radius. It holds whichever side the nearest point falls on.
  EXPECT_GT(glm::length(glm::vec2(snapped->x, snapped->z)), 2.0f + 0.4f);

  ASSERT_TRUE(a->set_destination({6, 0, 0}));
  for (int i = 0; i < 60 * 15; ++i) world.tick(kFrame);
  // At 1.5 m/s the roughly 12 m take about eight of the fifteen seconds, so the walker is at rest
  // by now, with its stop_distance of 0.5 m still left.
  EXPECT_NEAR(a->remaining_distance(), 0.5f, 0.25f);

  // A scene without walkable ground drops the mesh.
  SceneData empty{"", "Empty", nlohmann::json::array()};
  world.load_scene_now(empty, "Empty", 1);
  EXPECT_EQ(nav.mesh(), nullptr);
  EXPECT_EQ(nav.crowd(), nullptr);
}

}  // namespace
}  // namespace engine
