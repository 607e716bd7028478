// The runtime's frame as the window draws it: figures the drawing camera shows are posed, the others (out of
// its view, or behind the mall's blocks) not.
#include "app/game_runtime.h"

#include <gtest/gtest.h>

#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/quaternion.hpp>

#include "engine/anim/animator.h"
#include "engine/render/camera.h"
#include "engine/render/frustum.h"
#include "engine/render/mesh.h"
#include "engine/render/model.h"
#include "engine/render/view_occluder.h"
#include "engine/scene/components_of.h"
#include "tests/support/scratch_dir.h"

namespace {

// Level 15 headless, with a store of the test's own and nothing recorded.
app::RunOptions level15_options(const testsupport::ScratchDir& scratch) {
  app::RunOptions o;
  o.headless = true;
  o.asset_dir = MALLCART_ASSET_DIR;
  o.data_dir = scratch.path().string();
  o.record = false;
  o.level = 15;
  o.vehicle = 1;
  return o;
}

TEST(GameRuntime, PosesTheFiguresTheCameraShowsAndLeavesTheOthers) {
  const testsupport::ScratchDir scratch("runtime-sight");
  ASSERT_FALSE(scratch.path().empty());
  app::RunOptions o = level15_options(scratch);
  o.pose_joints_headless = true;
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
  // Judges every figure against the camera's view and the blocks, then checks the next frame posed those
  // seen and left the others. Returns how many were in the view volume but behind a block.
  auto check_sight = [&runtime, &world] {
    const engine::Camera* camera = engine::drawing_camera(world);
    EXPECT_NE(camera, nullptr);
    if (!camera) return 0;
    const engine::CameraView seen_from = camera->view(1280.0f / 720.0f);
    const engine::Frustum view = engine::Frustum::from_view_projection(seen_from.view_projection());
    engine::ViewOcclusion blocks;
    blocks.gather(world, seen_from);
    std::vector<Seen> figures;
    int seen = 0, unseen = 0, behind_blocks = 0;
    for (engine::Animator* a : engine::components_of<engine::Animator>(world)) {
      if (!a->loaded() || !a->active_and_enabled() || !a->joint("LeftUpperLeg")) continue;
      const glm::vec3 c = a->object().position();
      const float r = a->sight_radius();
      const bool in_view = view.intersects_sphere(c, r), hidden = blocks.hides_sphere(c, r);
      EXPECT_EQ(a->in_sight(), in_view && !hidden) << a->object().path();
      behind_blocks += in_view && hidden;
      (a->in_sight() ? seen : unseen)++;
      figures.push_back(
          {a, a->joint("LeftUpperLeg"), a->joint("LeftUpperLeg")->local_rotation(), a->in_sight()});
    }
    EXPECT_GT(seen, 0);
    EXPECT_GT(unseen, 0);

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
    return behind_blocks;
  };
  // The intro's overview looks down over the blocks' tops. An eye in the main corridor looking north along
  // the floor has the east shops' block in front of the east corridor and the atrium's east side.
  check_sight();
  engine::SceneObject& eye = world.create_object("CorridorEye");
  eye.set_position({0, 2.5f, -45});
  eye.add_component<engine::Camera>().priority = 100;
  runtime.frame(1.0 / 60.0);
  ASSERT_EQ(engine::drawing_camera(world), eye.find_component<engine::Camera>());
  EXPECT_GT(check_sight(), 0) << "figures in the view volume but hidden by a block";
}

// The shop fronts are merged per block side, so each side's mesh is wholly hidden by its own block from an
// eye behind that block (a mesh spanning the mall would never be), and every side keeps the frame texture.
TEST(GameRuntime, EachSideOfShopFrontsHidesBehindItsOwnBlock) {
  const testsupport::ScratchDir scratch("runtime-fronts");
  ASSERT_FALSE(scratch.path().empty());
  app::GameRuntime runtime(level15_options(scratch));
  ASSERT_TRUE(runtime.start()) << "level 15 starts";
  engine::World& world = runtime.world();
  runtime.frame(1.0 / 60.0);  // the combiners merge on their first frame

  struct Block {
    engine::Aabb box;
    glm::mat4 unit;  // the unit cube to the occluder
  };
  std::vector<Block> blocks;
  for (engine::ViewOccluder* v : engine::components_of<engine::ViewOccluder>(world)) {
    const glm::mat4 unit =
        v->object().world_matrix() * glm::scale(glm::translate(glm::mat4(1.0f), v->center), v->size);
    blocks.push_back({engine::transform_bounds({glm::vec3(-0.5f), glm::vec3(0.5f)}, unit), unit});
  }
  const engine::SceneObject* fronts = world.find("Mall/ShopFronts");
  ASSERT_NE(fronts, nullptr);
  ASSERT_GT(fronts->children().size(), 1u);
  for (const auto& side : fronts->children()) {
    auto* model = side->find_component<engine::Model>();
    ASSERT_NE(model, nullptr) << side->path();
    EXPECT_EQ(model->material.texture, "frame:4") << side->path();
    const engine::MeshPtr mesh = model->built_mesh();
    ASSERT_TRUE(mesh && !mesh->empty()) << side->path();
    const engine::Aabb bounds = engine::transform_bounds(mesh->bounds(), side->world_matrix());
    // Back through the side's own block to a metre past its far face, at a driver's eye height.
    const glm::vec3 out = glm::normalize(glm::vec3(side->world_matrix() * glm::vec4(0, 0, 1, 0)));
    glm::vec3 eye = side->world_matrix()[3];
    eye.y = 1.5f;
    auto inside = [](glm::vec3 p, const engine::Aabb& b) {
      return glm::all(glm::greaterThan(p, b.min)) && glm::all(glm::lessThan(p, b.max));
    };
    const Block* own = nullptr;
    for (const Block& b : blocks)
      if (inside(eye - out, b.box)) own = &b;
    ASSERT_NE(own, nullptr) << side->path() << " stands on no block";
    eye -= out;
    while (inside(eye, own->box)) eye -= out;
    eye -= out;
    engine::ViewOcclusion sight;
    sight.reset(eye, 0.1f);
    for (const Block& b : blocks) sight.add(b.unit);
    EXPECT_TRUE(sight.hides(bounds)) << side->path() << " seen from behind its block at " << eye.x << ", "
                                     << eye.z;
  }
}

}  // namespace
