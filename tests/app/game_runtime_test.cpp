// The runtime's frame as the window draws it: figures the drawing camera shows are posed, the others not.
#include "app/game_runtime.h"

#include <gtest/gtest.h>

#include <glm/gtc/quaternion.hpp>

#include "engine/anim/animator.h"
#include "engine/render/camera.h"
#include "engine/render/frustum.h"
#include "engine/scene/components_of.h"
#include "tests/support/scratch_dir.h"

namespace {

TEST(GameRuntime, PosesTheFiguresTheCameraShowsAndLeavesTheOthers) {
  const testsupport::ScratchDir scratch("runtime-sight");
  ASSERT_FALSE(scratch.path().empty());
  app::RunOptions o;
  o.headless = true;
  o.pose_joints_headless = true;
  o.asset_dir = MALLCART_ASSET_DIR;
  o.data_dir = scratch.path().string();
  o.record = false;
  o.level = 15;
  o.vehicle = 1;
  app::GameRuntime runtime(o);
  ASSERT_TRUE(runtime.start()) << "level 15 starts";
  engine::World& world = runtime.world();
  for (int i = 0; i < 90; ++i) runtime.frame(1.0 / 60.0);

  struct Seen {
    engine::Animator* animator;
    engine::SceneObject* leg;
    glm::quat leg_before;
    bool seen_before;
  };
  auto judge = [&world] {
    const engine::Camera* camera = engine::drawing_camera(world);
    EXPECT_NE(camera, nullptr);
    return engine::Frustum::from_view_projection(camera->view(1280.0f / 720.0f).view_projection());
  };
  std::vector<Seen> figures;
  const engine::Frustum view = judge();
  int seen = 0, unseen = 0;
  for (engine::Animator* a : engine::components_of<engine::Animator>(world)) {
    if (!a->loaded() || !a->active_and_enabled() || !a->joint("LeftUpperLeg")) continue;
    const glm::vec3 c = a->object().position();
    const float r = a->sight_radius();
    EXPECT_EQ(a->in_sight(), view.intersects_sphere(c, r)) << a->object().path();
    (a->in_sight() ? seen : unseen)++;
    figures.push_back(
        {a, a->joint("LeftUpperLeg"), a->joint("LeftUpperLeg")->local_rotation(), a->in_sight()});
  }
  ASSERT_GT(seen, 0);
  ASSERT_GT(unseen, 0);

  runtime.frame(1.0 / 60.0);
  int posed = 0, left = 0;
  for (const Seen& f : figures) {
    const engine::Animator& a = *f.animator;
    if (!a.active_and_enabled()) continue;
    if (!f.seen_before && !a.in_sight()) {
      EXPECT_EQ(f.leg->local_rotation(), f.leg_before) << a.object().path() << " was posed out of sight";
      ++left;
    } else if (a.in_sight() && a.pose_interval() == 1) {
      // Seen now: posed from this frame's state, by its step or on coming into view.
      engine::Pose now;
      a.state_machine()->sample(now);
      const auto i = static_cast<std::size_t>(a.skeleton().find("LeftUpperLeg"));
      EXPECT_NEAR(std::abs(glm::dot(f.leg->local_rotation(), now.rotations[i])), 1.0f, 1e-5f)
          << a.object().path();
      ++posed;
    }
  }
  EXPECT_GT(left, 0);
  EXPECT_GT(posed, 0);
}

}  // namespace
