#include "app/scene_load_log.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "app/register_components.h"
#include "engine/scene/world.h"
#include "engine/setup/world_builder.h"
#include "tests/support/scratch_dir.h"

namespace {

namespace fs = std::filesystem;

class SceneLoadLogTest : public ::testing::Test {
 protected:
  void SetUp() override {
    app::register_all_components();
    root_ = testsupport::make_scratch_dir("scene-load-log");
    ASSERT_FALSE(root_.empty());
    std::ofstream(root_ / "Menu.json") << R"({"objects": [{"name": "Title", "children": [{"name": "Label"}]}]})";
    std::ofstream(root_ / "Mall.json")
        << R"({"objects": [{"name": "Cart", "components": [{"type": "RigidBody"}, {"type": "BoxShape"}]},
                           {"name": "Floor", "components": [{"type": "BoxShape"}]}]})";
    engine::WorldSettings settings;
    settings.asset_root = root_.string();
    world_ = engine::WorldBuilder(settings).physics().build();
    world_->set_scene_list({{{"Menu", "Menu.json"}, {"Mall", "Mall.json"}}});
  }
  void TearDown() override {
    world_.reset();
    std::error_code ec;
    fs::remove_all(root_, ec);
  }
  // One frame of `dt` seconds; records what the log says is due, as the runtime does.
  void frame(double dt) {
    world_->tick(dt);
    if (log_.due(*world_)) log_.record(*world_, 0);
  }
  fs::path root_;
  std::unique_ptr<engine::World> world_;
  app::SceneLoadLog log_;
};

TEST_F(SceneLoadLogTest, EachLoadIsRecordedOnceItsFirstFrameRanAndItsBodiesJoined) {
  world_->load_scene("Menu");
  world_->tick(0.016);  // the switch happens at the end of this frame
  log_.started(*world_);
  frame(0.016);
  ASSERT_EQ(log_.records().size(), 1u);
  EXPECT_EQ(log_.records()[0].scene, "Menu");
  EXPECT_EQ(log_.records()[0].objects, 2u);
  frame(0.016);
  EXPECT_EQ(log_.records().size(), 1u) << "one record per load";

  world_->load_scene("Mall");
  frame(0.016);  // switched at the end of this frame: nothing has run in the mall yet
  frame(0.010);  // its first frame, too short for a fixed step: the bodies still wait
  EXPECT_EQ(log_.records().size(), 1u);
  frame(0.016);
  ASSERT_EQ(log_.records().size(), 2u);
  const std::vector<app::SceneLoadRecord> records = log_.records();
  const app::SceneLoadRecord& mall = records[1];
  EXPECT_EQ(mall.scene, "Mall");
  EXPECT_EQ(mall.objects, 2u);
  EXPECT_EQ(mall.components, 3u);
  EXPECT_EQ(mall.physics_bodies, 2u);
  EXPECT_GT(mall.rss_mb, 0.0);
  EXPECT_GT(mall.heap_mb, 0.0);
}

TEST_F(SceneLoadLogTest, ALongRunKeepsItsFirstAndLatestRecords) {
  log_.started(*world_);
  const std::size_t loads = app::SceneLoadLog::kFirstKept + app::SceneLoadLog::kLatestKept + 5;
  for (std::size_t i = 0; i < loads; ++i) {
    world_->load_scene(i % 2 ? "Mall" : "Menu");
    frame(0.02);
    frame(0.02);
  }
  const auto records = log_.records();
  ASSERT_EQ(records.size(), app::SceneLoadLog::kFirstKept + app::SceneLoadLog::kLatestKept);
  EXPECT_EQ(log_.omitted(), 5u);
  // Loads alternate Menu, Mall, ...: the gap of five dropped ones flips the scene at the seam.
  EXPECT_EQ(records.front().scene, "Menu");
  EXPECT_EQ(records[app::SceneLoadLog::kFirstKept - 1].scene, "Mall");
  EXPECT_EQ(records[app::SceneLoadLog::kFirstKept].scene, "Mall");
  EXPECT_EQ(records.back().scene, "Menu");
  EXPECT_EQ(records.back().frame, world_->clock().frame);
  EXPECT_EQ(log_.report().size(), records.size());
}

}  // namespace
