/*
 * Steps a simulated world frame by frame and checks how a mover leads a navmesh agent along a
 * three-point path. The mover picks the next point and hands it to the agent as a destination, and
 * the agent does the walking. The tests therefore read both sides: the mover's point index, reach
 * count and wait or stop state, and the agent's destination, stopped flag and position. Most cases
 * build a fresh WalkerWorld, set the mover's fields before the first tick, then run until a given
 * total of points is reached. The last case loads a scene from JSON instead and runs no frames.
 */
#include "packages/waypoint/agent_mover.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "engine/behaviour/registry.h"
#include "engine/scene/scene_file.h"
#include "packages/waypoint/register_waypoint_components.h"
#include "walker_world.h"

namespace {

using waypoint_test::flat_distance;
using waypoint_test::kFrame;
using waypoint_test::run;
using waypoint_test::WalkerWorld;

// Asks the agent, not the mover, where it is going. The two differ during a wait, when
// current_point() has already moved on but the agent still holds the old destination. An agent
// without a destination counts as not heading anywhere.
bool heading_for(const WalkerWorld& w, std::size_t point) {
  return w.agent->destination() && flat_distance(*w.agent->destination(), w.point(point)) < 0.3f;
}

TEST(AgentMover, WalksThePointsInOrderAndEndsAtTheLastOfAnOpenPath) {
  WalkerWorld w;
  std::vector<std::size_t> targets;
  // The cap is 30 s of frames, so a walker that gets stuck fails the finished() check below
  // instead of looping forever. The route is about 35 m, or roughly 12 s at 3 m/s.
  for (int frame = 0; frame < 50 * 30 && !w.mover->finished(); ++frame) {
    w.world.tick(kFrame);
    // Notes a point only when it changes, which turns hundreds of frames into the order of visits.
    // The index stays at 2 once the path is finished, so no fourth entry appears.
    if (targets.empty() || targets.back() != w.mover->current_point()) targets.push_back(w.mover->current_point());
  }
  EXPECT_EQ(w.agent->speed, 3.0f) << "move_speed given to the agent on the first frame";
  EXPECT_EQ(targets, (std::vector<std::size_t>{0, 1, 2}));
  ASSERT_TRUE(w.mover->finished());
  EXPECT_EQ(w.mover->points_reached(), 3);
  // A point counts as reached from reach_distance away, so the walker may still be short of it
  // when the mover finishes.
  EXPECT_LT(flat_distance(w.at(), w.point(2)), w.mover->reach_distance + 0.2f);
  run(w.world, 2.0);
  EXPECT_LT(flat_distance(w.at(), w.point(2)), 0.2f) << "the agent walks the last bit onto the point";
  const glm::vec3 end = w.at();
  run(w.world, 2.0);
  EXPECT_LT(flat_distance(w.at(), end), 0.01f) << "and stays there";
}

TEST(AgentMover, LoopGoesBackToTheFirstPointAndStartAtClosestSkipsAhead) {
  {
    WalkerWorld w;
    w.mover->loop = true;
    // The count is a running total, so 3 means the end of the first lap and 4 means point 0
    // reached for the second time.
    ASSERT_TRUE(w.walk_until_reached(3));
    EXPECT_EQ(w.mover->current_point(), 0u);
    ASSERT_TRUE(w.walk_until_reached(4));
    EXPECT_LT(flat_distance(w.at(), w.point(0)), 0.8f);
    EXPECT_FALSE(w.mover->finished());
  }
  {
    WalkerWorld w;
    w.mover->start_at_closest = true;
    // Placed before the first tick, because the starting point is chosen there. From (9, -6),
    // point 1 at (8, -8) is about 2.2 m away, point 2 about 14 m and point 0 about 17 m.
    w.agent->object().set_position({9, 0, -6});
    w.world.tick(kFrame);
    EXPECT_EQ(w.mover->current_point(), 1u);
    EXPECT_TRUE(heading_for(w, 1));
  }
}

TEST(AgentMover, WaitsAtEachPointOnGameTime) {
  WalkerWorld w;
  w.mover->wait_at_points = 2.0f;
  ASSERT_TRUE(w.walk_until_reached(1));
  EXPECT_TRUE(w.mover->is_waiting());
  EXPECT_EQ(w.mover->current_point(), 1u) << "the next point, not yet given to the agent";
  EXPECT_TRUE(heading_for(w, 0));
  // Five seconds pass at time scale zero, more than twice the wait, so a wait counted in real time
  // would be over by the check below. Afterwards 1.8 s of game time falls short of the 2 s and a
  // further 0.3 s passes it.
  w.world.set_time_scale(0.0);
  run(w.world, 5.0);
  w.world.set_time_scale(1.0);
  run(w.world, 1.8);
  EXPECT_TRUE(w.mover->is_waiting()) << "paused time does not count";
  run(w.world, 0.3);
  EXPECT_FALSE(w.mover->is_waiting());
  EXPECT_TRUE(heading_for(w, 1));
}

TEST(AgentMover, ResumeCancelsAPendingWaitAndStopHaltsTheAgent) {
  WalkerWorld w;
  w.mover->wait_at_points = 5.0f;
  ASSERT_TRUE(w.walk_until_reached(1));
  ASSERT_TRUE(w.mover->is_waiting());
  w.mover->resume();
  EXPECT_FALSE(w.mover->is_waiting());
  EXPECT_TRUE(heading_for(w, 1)) << "walks on at once";
  run(w.world, 1.0);
  // One second at 3 m/s gives up to 3 m. The lower bound allows for the walker having started a
  // little short of point 0.
  EXPECT_GT(flat_distance(w.at(), w.point(0)), 1.5f);

  w.mover->stop();
  EXPECT_TRUE(w.mover->is_stopped());
  EXPECT_TRUE(w.agent->stopped);
  // Gives the agent half a second to come to rest before its position is taken as the reference.
  run(w.world, 0.5);
  const glm::vec3 halted = w.at();
  // Longer than the 5 s wait, so a leftover wait would show up as movement or as another point
  // reached.
  run(w.world, 8.0);
  EXPECT_LT(flat_distance(w.at(), halted), 0.01f);
  EXPECT_EQ(w.mover->points_reached(), 1);

  w.mover->resume();
  EXPECT_FALSE(w.agent->stopped);
  ASSERT_TRUE(w.walk_until_reached(2)) << "walks on to the point it was heading for";

  // A stop while waiting ends the wait: the mover does not head on by itself when the wait would have run out.
  ASSERT_TRUE(w.mover->is_waiting());
  w.mover->stop();
  EXPECT_FALSE(w.mover->is_waiting());
  // Outlasts the 5 s wait that was cut short. Had it survived the stop, the agent would by now
  // have been given point 2.
  run(w.world, 6.0);
  EXPECT_TRUE(heading_for(w, 1)) << "still standing at point 1";
  EXPECT_LT(flat_distance(w.at(), w.point(1)), 1.0f);
  w.mover->resume();
  ASSERT_TRUE(w.walk_until_reached(3));
  EXPECT_TRUE(w.mover->finished());
}

TEST(AgentMover, StopLeavesADisabledAgentAloneAndResumeGivesTheDestinationAgain) {
  WalkerWorld w;
  run(w.world, 1.0);
  w.agent->set_enabled(false);  // off the mesh: its destination is forgotten
  w.mover->stop();
  EXPECT_TRUE(w.mover->is_stopped());
  EXPECT_FALSE(w.agent->stopped);
  run(w.world, 1.0);
  w.agent->set_enabled(true);
  // The agent lost its destination when it was disabled, so clearing the stopped state alone would
  // leave it standing, and the next call would return false at its 30 s limit.
  w.mover->resume();
  ASSERT_TRUE(w.walk_until_reached(1)) << "heads for point 0 again";
  ASSERT_TRUE(w.walk_until_reached(3));
}

TEST(AgentMover, APointOutOfReachIsWalkedTowardThenPassedWithOneLogLine) {
  WalkerWorld w;
  engine::SceneObject& island = w.world.create_object("Island");  // a floor nothing connects to
  island.set_position({45, 0, 0});
  island.add_component<engine::NavMeshBox>().size = {10, 0, 10};
  // The island spans x = 40 to 50 and the floor ends at x = 15, so no route crosses the 25 m
  // between them.
  w.path->object().child(1)->set_position({45, 0, 0});
  w.mover->loop = true;
  float nearest = 100.0f;
  for (int frame = 0; frame < 50 * 60 && w.mover->points_reached() < 6; ++frame) {
    w.world.tick(kFrame);
    nearest = std::min(nearest, flat_distance(w.at(), {45, 0, 0}));
  }
  EXPECT_EQ(w.mover->points_reached(), 6) << "two laps, no hang at the edge";
  // The path's other corners are about 38 m from the island's centre, so getting below 33 m shows
  // that the walker left them and headed for the edge, where 30 m is the least possible.
  EXPECT_LT(nearest, 33.0f) << "went to the floor's edge (15 m) toward the island (45 m)";
  const auto& log = w.world.log_lines();
  // The point is passed once on each of the two laps, yet the line may appear only once.
  EXPECT_EQ(std::count(log.begin(), log.end(),
                       "AgentMover Walker: point 1 of Path is out of reach; walked as near as the navmesh goes"),
            1);
}

TEST(AgentMover, SceneFileSetsTheFieldsAndOperationsWorkByName) {
  auto& registry = engine::ComponentRegistry::global();
  // The registry is shared by the whole process, so another test may already have registered these
  // types.
  if (!registry.find("AgentMover")) pkg::register_waypoint_components(registry);
  engine::SceneData data{"walker.json", "walker", nlohmann::json::parse(R"([
      {"name": "Civilian_1_Path", "components": [{"type": "WaypointPath"}],
       "children": [{"name": "A", "position": [0, 0, 0]}]},
      {"name": "Civilian", "components": [
          {"type": "AgentMover", "path": "Civilian_1_Path", "move_speed": 1.5, "loop": false,
           "start_at_closest": true, "wait_at_points": 2, "reach_distance": 0.75},
          {"type": "MovementAnimator", "isDie": true}]}])")};
  engine::World world;
  world.load_scene_now(data, "walker", 0);
  // Prints the last log line if loading failed, and checks for an empty log first because back()
  // on an empty vector is undefined.
  ASSERT_TRUE(world.find("Civilian")) << (world.log_lines().empty() ? "" : world.log_lines().back());
  auto* mover = world.find("Civilian")->find_component<pkg::AgentMover>();
  auto* driver = world.find("Civilian")->find_component<pkg::MovementAnimator>();
  ASSERT_TRUE(mover && driver);
  // The scene names an object, and the reference must resolve to the WaypointPath component on it.
  EXPECT_EQ(mover->path.get(), world.find("Civilian_1_Path")->find_component<pkg::WaypointPath>());
  EXPECT_EQ(mover->move_speed, 1.5f);
  EXPECT_FALSE(mover->loop);
  EXPECT_TRUE(mover->start_at_closest);
  EXPECT_EQ(mover->wait_at_points, 2.0f);
  EXPECT_EQ(mover->reach_distance, 0.75f);
  EXPECT_TRUE(driver->isDie);

  EXPECT_TRUE(engine::invoke_operation(*mover, "stop"));
  EXPECT_TRUE(mover->is_stopped());
  EXPECT_TRUE(engine::invoke_operation(*mover, "resume"));
  EXPECT_FALSE(mover->is_stopped());
}

}  // namespace
