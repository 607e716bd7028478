// A scene with walkable ground loaded in the background: its navmesh is built on the loading thread while
// frames go on, and the progress follows the tiles as they are built.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <set>
#include <thread>

#include "engine/behaviour/registry.h"
#include "engine/nav/nav_system.h"
#include "engine/nav/register_nav_components.h"
#include "engine/scene/world.h"
#include "tests/support/scratch_dir.h"

namespace engine {
namespace {

namespace fs = std::filesystem;

// Counts the frames it sees, as a loading screen's animation would.
class FrameCounter : public Component {
  MALLCART_COMPONENT(FrameCounter)
 public:
  int frames = 0;
  void on_frame() override { ++frames; }
};

TEST(NavBackgroundLoad, TheNavmeshIsBuiltOffTheMainThreadWhileFramesGoOnAndProgressFollowsItsTiles) {
  register_nav_components(ComponentRegistry::global());
  if (!ComponentRegistry::global().find("FrameCounter")) ComponentRegistry::global().add<FrameCounter>("FrameCounter");
  const testsupport::ScratchDir scratch("nav-background-load");
  ASSERT_FALSE(scratch.path().empty());
  const fs::path& root = scratch.path();
  std::ofstream(root / "Menu.json") << R"({"objects": [{"name": "Menu", "components": [{"type": "FrameCounter"}]}]})";
  // 120 m square of 4 m tiles: some nine hundred tiles, a few seconds of work at most even under sanitizers.
  std::ofstream(root / "Mall.json") << R"({"objects": [
      {"name": "Area", "components": [{"type": "NavArea", "tile_size": 16}]},
      {"name": "Floor", "components": [{"type": "NavMeshBox", "size": [120, 0, 120]}]},
      {"name": "Pillar", "position": [10, 1, 10], "components": [{"type": "NavMeshBox", "size": [2, 2, 2], "carve": true}]}]})";
  WorldSettings settings;
  settings.asset_root = root.string();
  {
    World world(settings);
    NavSystem& nav = NavSystem::install(world);
    world.set_scene_list(SceneList{{{"Menu", "Menu.json"}, {"Mall", "Mall.json"}}});
    world.load_scene(0);
    world.tick(1.0 / 60);
    auto* counter = world.find("Menu")->find_component<FrameCounter>();
    ASSERT_NE(counter, nullptr);

    auto load = world.load_scene_in_background("Mall");
    std::vector<float> progress;
    const int frames_before = counter->frames;
    int old_scene_frames = 0;
    for (int i = 0; i < 20000 && !load->done; ++i) {
      world.tick(1.0 / 60);
      progress.push_back(load->progress);
      if (load->done) break;
      old_scene_frames = counter->frames - frames_before;  // the counter goes with the old scene
      std::this_thread::sleep_for(std::chrono::microseconds(500));
    }
    ASSERT_TRUE(load->done);
    EXPECT_EQ(world.scene_name(), "Mall");

    // The old scene kept running its frames while the mesh was built.
    EXPECT_EQ(old_scene_frames, static_cast<int>(progress.size()) - 1);
    std::set<float> tiles_stage;
    for (float p : progress)
      if (p > 0.45f && p < 0.9f) tiles_stage.insert(p);
    EXPECT_GE(tiles_stage.size(), 3u) << "progress should follow the tiles as they are built";
    for (std::size_t i = 0; i + 1 < progress.size(); ++i) EXPECT_LE(progress[i], progress[i + 1]) << i;
    ASSERT_GE(progress.size(), 2u);
    EXPECT_FLOAT_EQ(progress[progress.size() - 2], 0.9f) << "the bar is full for a frame before the switch";

    ASSERT_TRUE(nav.last_build().built) << nav.last_build().error;
    EXPECT_TRUE(nav.last_build().in_background);
    EXPECT_GT(nav.last_build().polygons, 0);
  }
  // A later request while the mesh is being built wins; the superseded build is left to finish, and a World
  // that goes while one runs waits for it rather than leave it writing into freed memory.
  for (bool destroy_during_build : {false, true}) {
    SCOPED_TRACE(destroy_during_build ? "World destroyed during the build" : "superseded during the build");
    World world(settings);
    NavSystem& nav = NavSystem::install(world);
    world.set_scene_list(SceneList{{{"Menu", "Menu.json"}, {"Mall", "Mall.json"}}});
    auto mall = world.load_scene_in_background("Mall");
    for (int i = 0; i < 10000 && mall->progress < 0.45f; ++i) {
      world.tick(1.0 / 60);
      std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    ASSERT_GE(mall->progress, 0.45f);
    if (destroy_during_build) continue;
    auto menu = world.load_scene_in_background("Menu");
    EXPECT_TRUE(mall->superseded);
    for (int i = 0; i < 10000 && !menu->done; ++i) {
      world.tick(1.0 / 60);
      std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    EXPECT_TRUE(menu->done);
    EXPECT_FALSE(mall->done);
    EXPECT_EQ(world.scene_name(), "Menu");
    EXPECT_FALSE(nav.last_build().built) << "the menu has no walkable ground";
  }
}

// Where there are no threads (the browser build) the main thread does the same work, one piece a frame: the
// file's read, the objects built for the systems, the navmesh job, then the switch. The old scene runs its
// frames between the pieces, and the mesh comes out as the loading thread builds it.
TEST(NavBackgroundLoad, OnTheMainThreadEachFrameDoesOnePieceAndTheMeshIsTheThreadsOne) {
  register_nav_components(ComponentRegistry::global());
  if (!ComponentRegistry::global().find("FrameCounter"))
    ComponentRegistry::global().add<FrameCounter>("FrameCounter");
  const testsupport::ScratchDir scratch("nav-main-thread-load");
  ASSERT_FALSE(scratch.path().empty());
  const fs::path& root = scratch.path();
  std::ofstream(root / "Menu.json")
      << R"({"objects": [{"name": "Menu", "components": [{"type": "FrameCounter"}]}]})";
  std::ofstream(root / "Mall.json") << R"({"objects": [
      {"name": "Area", "components": [{"type": "NavArea", "tile_size": 16}]},
      {"name": "Floor", "components": [{"type": "NavMeshBox", "size": [60, 0, 60]}]},
      {"name": "Pillar", "position": [10, 1, 10], "components": [{"type": "NavMeshBox", "size": [2, 2, 2], "carve": true}]}]})";
  auto polygons_when_loaded = [&](bool on_main_thread, std::vector<float>* progress, int* old_scene_frames) {
    WorldSettings settings;
    settings.asset_root = root.string();
    settings.background_loads_in_lockstep = !on_main_thread;
    settings.background_loads_on_main_thread = on_main_thread;
    World world(settings);
    NavSystem& nav = NavSystem::install(world);
    world.set_scene_list(SceneList{{{"Menu", "Menu.json"}, {"Mall", "Mall.json"}}});
    world.load_scene(0);
    world.tick(1.0 / 60);
    auto* counter = world.find("Menu")->find_component<FrameCounter>();
    if (!counter) return -1;
    const int frames_before = counter->frames;
    auto load = world.load_scene_in_background("Mall");
    for (int i = 0; i < 100 && !load->done; ++i) {
      world.tick(1.0 / 60);
      if (progress) progress->push_back(load->progress);
      if (!load->done && old_scene_frames) *old_scene_frames = counter->frames - frames_before;
    }
    if (!load->done || world.scene_name() != "Mall" || !nav.last_build().built) return -1;
    return nav.last_build().polygons;
  };
  std::vector<float> progress;
  int old_scene_frames = 0;
  const int on_main_thread = polygons_when_loaded(true, &progress, &old_scene_frames);
  ASSERT_GT(on_main_thread, 0);
  EXPECT_EQ(on_main_thread, polygons_when_loaded(false, nullptr, nullptr));
  EXPECT_EQ(progress, (std::vector<float>{0.3f, 0.45f, 0.9f, 1.0f}))
      << "read, objects built, navmesh, switch";
  EXPECT_EQ(old_scene_frames, 3);

  // A later request wins over one half done; nothing of the first is left to finish.
  WorldSettings settings;
  settings.asset_root = root.string();
  settings.background_loads_on_main_thread = true;
  World world(settings);
  NavSystem& nav = NavSystem::install(world);
  world.set_scene_list(SceneList{{{"Menu", "Menu.json"}, {"Mall", "Mall.json"}}});
  auto mall = world.load_scene_in_background("Mall");
  world.tick(1.0 / 60);
  world.tick(1.0 / 60);
  ASSERT_FLOAT_EQ(mall->progress, 0.45f);
  auto menu = world.load_scene_in_background("Menu");
  EXPECT_TRUE(mall->superseded);
  for (int i = 0; i < 10 && !menu->done; ++i) world.tick(1.0 / 60);
  EXPECT_TRUE(menu->done);
  EXPECT_FALSE(mall->done);
  EXPECT_EQ(world.scene_name(), "Menu");
  EXPECT_FALSE(nav.last_build().built) << "the mall's navmesh job never ran";
}

}  // namespace
}  // namespace engine
