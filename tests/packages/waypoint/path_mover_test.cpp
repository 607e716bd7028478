#include "packages/waypoint/path_mover.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/behaviour/registry.h"
#include "engine/scene/scene_file.h"
#include "packages/waypoint/register_waypoint_components.h"
#include "waypoint_world.h"

namespace {

using waypoint_test::kFrame;
using waypoint_test::lay_path;
using waypoint_test::run;

// A traffic car on a closed 10 m square (a 40 m lap, 8 s at 5 m/s), starting at the first corner.
struct SquareLap {
  engine::World world;
  pkg::WaypointPath* path = nullptr;
  pkg::PathMover* mover = nullptr;

  explicit SquareLap(bool closed = true, bool loop = true) {
    path = &lay_path(world, "Path", {{0, 0, 0}, {10, 0, 0}, {10, 0, 10}, {0, 0, 10}}, closed);
    engine::SceneObject& car = world.create_object("Car");
    mover = &car.add_component<pkg::PathMover>();
    mover->path = engine::Ref<pkg::WaypointPath>(path);
    mover->speed = 5.0f;
    mover->loop = loop;
  }
  glm::vec3 at() const { return mover->object().position(); }
  double now() const { return world.clock().time; }
};

TEST(PathMover, CompletesALoopThroughEveryPointFacingTheWayItDrives) {
  SquareLap lap;
  std::vector<std::size_t> heading_for;
  for (int frame = 0; frame < 410; ++frame) {  // 8.2 s: one lap and a little
    lap.world.tick(kFrame);
    if (heading_for.empty() || heading_for.back() != lap.mover->next_point())
      heading_for.push_back(lap.mover->next_point());
    if (frame == 49) {  // 1 s in: 5 m along the first side, facing along it
      EXPECT_LT(glm::length(lap.at() - glm::vec3(5, 0, 0)), 1e-3f);
      EXPECT_GT(lap.mover->object().forward().x, 0.99f);
    }
  }
  EXPECT_EQ(heading_for, (std::vector<std::size_t>{1, 2, 3, 0, 1}));
  EXPECT_EQ(lap.mover->laps(), 1);
  EXPECT_LT(glm::length(lap.at() - glm::vec3(1, 0, 0)), 0.01f) << "back round to the start and on";
  EXPECT_NEAR(lap.mover->distance_along(), 1.0f, 0.01f);
  EXPECT_FALSE(lap.mover->finished());
}

TEST(PathMover, OpenPathWithoutLoopEndsAtItsLastPoint) {
  SquareLap lap(/*closed=*/false, /*loop=*/false);
  run(lap.world, 7.0);  // 30 m of path at 5 m/s is 6 s
  EXPECT_TRUE(lap.mover->finished());
  EXPECT_LT(glm::length(lap.at() - glm::vec3(0, 0, 10)), 1e-3f);
  EXPECT_EQ(lap.mover->progress(), 1.0f);
  EXPECT_EQ(lap.mover->laps(), 0);
  EXPECT_LT(lap.mover->object().forward().x, -0.99f) << "keeps its heading along the last side";
}

// The mover keeps the path's shape between frames; every change to the path must still show in the next move.
TEST(PathMover, FollowsThePathAsItIsChangedAtRunTime) {
  SquareLap lap;
  lap.world.tick(kFrame);
  ASSERT_NEAR(lap.mover->progress(), 5.0f * static_cast<float>(kFrame) / 40.0f, 1e-4f);
  // Measured afresh, as the path stands.
  auto lap_length = [&] { return pkg::PathShape(lap.path->points(), true).length(); };
  // A corner moved out: the lap grows, and the mover measures along the new one at once.
  lap.path->object().child(2)->set_position({15, 0, 10});
  ASSERT_GT(lap_length(), 46.0f);
  EXPECT_FLOAT_EQ(lap.mover->progress(), lap.mover->distance_along() / lap_length());
  lap.world.tick(kFrame);
  EXPECT_NEAR(lap.mover->distance_along(), 10.0f * static_cast<float>(kFrame), 1e-4f);
  // The whole path carried 100 m along x, its points with it: the car is put back on it.
  lap.path->object().set_position({100, 0, 0});
  lap.world.tick(kFrame);
  EXPECT_NEAR(lap.at().x, 100.0f + 15.0f * static_cast<float>(kFrame), 1e-3f);
  // A point added at the end of the closed path: the lap's length is the new path's.
  const float before = lap.mover->progress();
  engine::SceneObject& extra = lap.path->object().add_child("Extra");
  extra.set_position({105, 0, -5});
  EXPECT_GT(lap_length(), 55.0f);
  EXPECT_FLOAT_EQ(lap.mover->progress(), lap.mover->distance_along() / lap_length());
  EXPECT_LT(lap.mover->progress(), before);
  EXPECT_EQ(lap.mover->next_point(), 1u);
  // Another path: the car is placed on it and measures along it.
  pkg::WaypointPath& other = lay_path(lap.world, "Other", {{0, 0, 50}, {20, 0, 50}}, false);
  lap.mover->path = engine::Ref<pkg::WaypointPath>(&other);
  lap.mover->loop = false;
  lap.world.tick(kFrame);
  EXPECT_NEAR(lap.at().z, 50.0f, 1e-4f);
  EXPECT_NEAR(lap.mover->progress(), lap.mover->distance_along() / 20.0f, 1e-6f);
}

TEST(PathMover, PauseHaltsAtOnceAndResumeComesOneSecondOfGameTimeLater) {
  SquareLap lap;
  run(lap.world, 1.0);
  lap.mover->pause();
  const glm::vec3 halted = lap.at();
  run(lap.world, 2.0);
  EXPECT_EQ(lap.at(), halted);
  EXPECT_TRUE(lap.mover->is_paused());

  lap.mover->resume(1.0f);
  const double due = lap.now() + 1.0;
  EXPECT_TRUE(lap.mover->resume_pending());
  run(lap.world, 0.5);
  lap.world.set_time_scale(0.0);
  run(lap.world, 3.0);  // real time passes, game time does not
  lap.world.set_time_scale(1.0);
  run(lap.world, 0.46);
  EXPECT_EQ(lap.at(), halted) << "0.96 s of game time after the resume was asked";
  EXPECT_TRUE(lap.mover->is_paused());
  run(lap.world, 0.5);
  EXPECT_FALSE(lap.mover->is_paused());
  EXPECT_FALSE(lap.mover->resume_pending());
  EXPECT_NEAR(lap.mover->distance_along(), 5.0f + 5.0f * static_cast<float>(lap.now() - due), 1e-3f)
      << "drives on from the moment the resume fell due";
}

TEST(PathMover, ResumeTakesEffectPartWayThroughAFrame) {
  SquareLap lap;
  run(lap.world, 1.0);
  lap.mover->pause();
  lap.mover->resume(0.99f);  // falls due half-way through a frame
  const double due = lap.now() + 0.99;
  run(lap.world, 1.2);
  EXPECT_NEAR(lap.mover->distance_along(), 5.0f + 5.0f * static_cast<float>(lap.now() - due), 1e-3f);
}

TEST(PathMover, APauseDropsAPendingResumeAndANewResumeRestartsTheWait) {
  SquareLap lap;
  run(lap.world, 1.0);
  const float along = lap.mover->distance_along();

  lap.mover->pause();
  lap.mover->resume(1.0f);
  run(lap.world, 0.5);
  lap.mover->pause();
  EXPECT_FALSE(lap.mover->resume_pending());
  run(lap.world, 2.0);
  EXPECT_FLOAT_EQ(lap.mover->distance_along(), along) << "the pause dropped the resume";

  lap.mover->resume(1.0f);
  run(lap.world, 0.6);
  lap.mover->resume(1.0f);
  run(lap.world, 0.6);
  EXPECT_FLOAT_EQ(lap.mover->distance_along(), along) << "the second resume waits its own second";
  run(lap.world, 0.6);
  EXPECT_GT(lap.mover->distance_along(), along + 0.5f);

  lap.mover->pause();
  lap.mover->resume(0.0f);
  EXPECT_FALSE(lap.mover->is_paused()) << "no delay resumes at once";
}

// The traffic car's sensor: pause and disable on enter, delayed resume and enable on leave.
TEST(PathMover, DisabledMoverStandsAndEnablingItGoesOnWhereItStood) {
  SquareLap lap;
  run(lap.world, 1.0);
  lap.mover->set_enabled(false);
  const glm::vec3 stood = lap.at();
  run(lap.world, 1.0);
  EXPECT_EQ(lap.at(), stood) << "disabled without a pause";
  lap.mover->set_enabled(true);
  lap.world.tick(kFrame);
  EXPECT_NEAR(glm::length(lap.at() - stood), 0.1f, 1e-4f) << "one frame's travel, no jump";

  lap.mover->pause();
  lap.mover->set_enabled(false);
  run(lap.world, 2.0);
  const float along = lap.mover->distance_along();
  lap.mover->resume(1.0f);
  lap.mover->set_enabled(true);
  const double due = lap.now() + 1.0;
  run(lap.world, 0.9);
  EXPECT_FLOAT_EQ(lap.mover->distance_along(), along);
  run(lap.world, 0.5);
  EXPECT_NEAR(lap.mover->distance_along(), along + 5.0f * static_cast<float>(lap.now() - due), 1e-3f);

  // A resume that falls due while the car is switched off is not lost, and the car does not leap ahead.
  lap.mover->pause();
  lap.mover->resume(0.5f);
  lap.mover->object().set_active(false);
  run(lap.world, 3.0);
  lap.mover->object().set_active(true);
  const float before = lap.mover->distance_along();
  lap.world.tick(kFrame);
  EXPECT_NEAR(lap.mover->distance_along(), before + 0.1f, 1e-4f);
}

TEST(PathMover, SceneFileSetsTheFieldsAndOperationsWorkByName) {
  auto& registry = engine::ComponentRegistry::global();
  if (!registry.find("PathMover")) pkg::register_waypoint_components(registry);
  engine::SceneData data{"traffic.json", "traffic", nlohmann::json::parse(R"([
      {"name": "Path", "components": [{"type": "WaypointPath", "loop": true}],
       "children": [{"name": "A", "position": [0, 0, 0]}, {"name": "B", "position": [8, 0, 0]},
                    {"name": "C", "position": [8, 0, 8]}]},
      {"name": "Car", "position": [0, 0, 0], "components": [
          {"type": "PathMover", "path": "Path", "speed": 4, "turn_speed": 90, "loop": false, "look_ahead": 2}]}])")};
  engine::World world;
  world.load_scene_now(data, "traffic", 0);
  ASSERT_TRUE(world.find("Car")) << (world.log_lines().empty() ? "" : world.log_lines().back());
  auto* mover = world.find("Car")->find_component<pkg::PathMover>();
  ASSERT_TRUE(mover);
  EXPECT_EQ(mover->path.get(), world.find("Path")->find_component<pkg::WaypointPath>());
  EXPECT_EQ(mover->speed, 4.0f);
  EXPECT_EQ(mover->turn_speed, 90.0f);
  EXPECT_FALSE(mover->loop);
  EXPECT_EQ(mover->look_ahead, 2.0f);
  EXPECT_TRUE(mover->path->loop);

  run(world, 1.0);
  EXPECT_TRUE(engine::invoke_operation(*mover, "pause"));
  EXPECT_TRUE(mover->is_paused());
  EXPECT_TRUE(engine::invoke_operation(*mover, "resume", 1.0f));
  EXPECT_TRUE(mover->resume_pending());
  EXPECT_TRUE(engine::invoke_operation(*mover, "set_enabled", false));
  EXPECT_FALSE(mover->enabled());

  data.objects[1]["components"][0]["path"] = "Car";
  auto built = engine::build_scene_objects(world, data);
  ASSERT_FALSE(built);
  EXPECT_NE(built.error().place.find("/1/components/0/path"), std::string::npos) << built.error().text();
  EXPECT_NE(built.error().message.find("no WaypointPath"), std::string::npos) << built.error().text();
}

}  // namespace
