#pragma once
// A World running the real menu scenes of the main flow (assets/scenes/main) with a settings store in a
// scratch folder of the test's own, a device that only records links, in-memory analytics and the sandbox ad
// network. Frames are 1/60 s.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "app/register_components.h"
#include "engine/scene/scene_file.h"
#include "engine/ui/ui_query.h"
#include "game/ads/ads_manager.h"
#include "game/core/saved.h"
#include "packages/adnet/ad_network.h"
#include "tests/game/run_queries.h"
#include "tests/support/test_world.h"

namespace test {

inline constexpr double kFrame = 1.0 / 60.0;

inline std::string asset_root() { return std::string(MALLCART_SOURCE_DIR) + "/assets"; }

class MenuWorld : public testsupport::TestWorld {
 public:
  // `tag` names the test's scratch directory.
  explicit MenuWorld(const std::string& tag = "menus")
      : TestWorld(tag, engine::WorldBuilder(settings(asset_root())).physics(), ad_config()) {
    app::register_all_components();
    auto list = engine::SceneList::load(asset_root() + "/flows/main.json");
    EXPECT_TRUE(list) << list.error().text();
    // The menus only hand over to the gameplay scene: a small stand-in keeps these tests off the mall.
    if (list)
      for (auto& entry : list->scenes)
        if (entry.name == "GamePlay") entry.file = "scenes/tests/gameplay_fixture.json";
    if (list) world->set_scene_list(*list);
  }

  // Replaces the scene with the flow's scene `name` now.
  void load(const std::string& name) {
    const auto index = world->scene_list().index_of(name);
    ASSERT_TRUE(index) << name;
    auto data =
        engine::load_scene(asset_root() + "/" + world->scene_list().scenes[*index].file, asset_root());
    ASSERT_TRUE(data) << data.error().text();
    world->load_scene_now(*data, name, *index);
    ASSERT_EQ(world->scene_name(), name);
  }

  void frames(int n = 1) {
    for (int i = 0; i < n; ++i) world->tick(kFrame);
  }
  void seconds(double s) { frames(static_cast<int>(s / kFrame + 0.5)); }

  // Runs until the run's AdsManager has an interstitial ready (staged loading takes a few seconds).
  bool wait_for_interstitial(double limit_seconds = 30.0) {
    for (double t = 0; t < limit_seconds; t += kFrame) {
      if (game::AdsManager::Instance && game::AdsManager::Instance->interstitial_available(1)) return true;
      frames(1);
    }
    return false;
  }

  // A player's tap on the object at `path`; false when it is not there to be pressed.
  bool press(const std::string& path) { return engine::press_by_path(*world, path); }

  engine::SceneObject* find(const std::string& path) const { return world->find(path); }
  bool active(const std::string& path) const {
    engine::SceneObject* o = find(path);
    return o && o->active_in_tree();
  }
  int key(const std::string& name) const { return store.read_int(name); }
  void set_key(const std::string& name, int value) { store.write_int(name, value); }
  bool logged(const std::string& line) const { return count_logged(*world, line) > 0; }
  int count(const std::string& call, const std::string& kind) const { return count_ad_calls(network, call, kind); }

  static pkg::AdConfig ad_config() {
    auto loaded = pkg::load_ad_config(asset_root() + "/config/ads.json");
    return loaded ? *loaded : pkg::AdConfig{};
  }
};

}  // namespace test
