/*
 * Lets a test play a level without a window or a player. Constructing the world registers the
 * component types once per process and loads the list of scenes; start_level then saves the level
 * and vehicle numbers and swaps the scene in. From there a test steps time with frames or
 * until_active, presses buttons by path and reads back texts, fills, saved keys, log lines and
 * advert calls. The readers answer with a stand-out value when an object is missing instead of
 * failing the test themselves.
 */
#pragma once
// A World that plays the fixture flow (MainMenu and GamePlay of assets/flows/fixture.json) with the real
// settings store, physics, interface, silent sound, the sandbox ad network and the analytics client. Frames
// are 0.02 s, so each frame runs exactly one physics step.
#include <filesystem>
#include <memory>
#include <string>

#include "engine/audio/register_audio_components.h"
#include "engine/behaviour/registry.h"
#include "engine/physics/physics_components.h"
#include "engine/render/register_render_components.h"
#include "engine/scene/scene_file.h"
#include "engine/scene/scene_list.h"
#include "engine/ui/register.h"
#include "engine/ui/text.h"
#include "engine/ui/ui_image.h"
#include "engine/ui/ui_query.h"
#include "game/ads/register.h"
#include "game/core/saved.h"
#include "game/gameplay/register.h"
#include "game/menus/register.h"
#include "packages/navmarker/navigation_marker.h"
#include "packages/vehicle/register_vehicle_components.h"
#include "tests/game/run_queries.h"
#include "tests/support/test_world.h"

namespace test {

inline constexpr double kStep = 0.02;

// The registry is global and each GameplayWorld calls this, so the flag makes later calls return
// at once. Tests that check level data without building a world have to call it themselves.
inline void register_gameplay_test_components() {
  static bool done = false;
  if (done) return;
  done = true;
  auto& r = engine::ComponentRegistry::global();
  engine::register_ui_components(r);
  engine::register_audio_components(r);
  engine::register_physics_components(r);
  engine::register_render_components(r);
  pkg::register_navmarker_components(r);
  pkg::register_vehicle_components(r);
  game::register_ads_components(r);
  game::register_gameplay_components(r);
  game::register_menus_components(r);
}

inline std::string asset_root() { return std::string(MALLCART_SOURCE_DIR) + "/assets"; }

class GameplayWorld : public testsupport::TestWorld {
 public:
  explicit GameplayWorld(const std::string& name)
      : TestWorld("gameplay-" + name,
                  engine::WorldBuilder(settings(asset_root())).physics().interface().audio(), ad_config()) {
    register_gameplay_test_components();
    auto list = engine::SceneList::load(asset_root() + "/flows/fixture.json");
    EXPECT_TRUE(list) << list.error().text();
    // A failed load is reported by the EXPECT above, and the scene list is then left unset; the
    // error result must not be dereferenced.
    if (list) world->set_scene_list(*list);
  }

  // Writes the saved keys a menu would write and puts the fixture gameplay scene in place.
  bool start_level(int level, int vehicle = 1) {
    // Both keys are saved before the scene loads, because level set-up reads them. The numbers are
    // not checked here, so tests can pass 0 or 99 to reach the fallback.
    game::saved::set(*world, "LevelNumber", level);
    game::saved::set(*world, "VehicleNumber", vehicle);
    return load("GamePlay");
  }
  bool load(const std::string& scene) {
    auto index = world->scene_list().index_of(scene);
    if (!index) return false;
    auto data =
        engine::load_scene(asset_root() + "/" + world->scene_list().scenes[*index].file, asset_root());
    EXPECT_TRUE(data) << data.error().text();
    if (!data) return false;
    // The objects exist as soon as this returns, so a test can still edit a level's lists before
    // the first frame runs its set-up.
    world->load_scene_now(*data, scene, *index);
    return world->scene_name() == scene;
  }

  void frames(int n) {
    for (int i = 0; i < n; ++i) world->tick(kStep);
  }
  // Runs frames until `path` is active (true) or `limit` frames have run (false).
  bool until_active(const std::string& path, int limit = 3000) {
    // The path is checked before each tick, so one that is already active costs no frame. The
    // default limit of 3000 frames is 60 s.
    for (int i = 0; i < limit; ++i) {
      if (active(path)) return true;
      world->tick(kStep);
    }
    return active(path);
  }
  // False can mean switched off, under a switched-off parent, or not in the scene.
  bool active(const std::string& path) const {
    engine::SceneObject* o = world->find(path);
    return o && o->active_in_tree();
  }
  bool press(const std::string& path) { return engine::press_by_path(*world, path); }
  std::string text(const std::string& path) const {
    engine::SceneObject* o = world->find(path);
    auto* t = o ? o->find_component<engine::Text>() : nullptr;
    return t ? t->text() : "<no text>";
  }
  float fill(const std::string& path) const {
    engine::SceneObject* o = world->find(path);
    auto* image = o ? o->find_component<engine::UiImage>() : nullptr;
    // A fill runs from 0 to 1, so -1 cannot be taken for an empty bar.
    return image ? image->fill() : -1.0f;
  }
  int key(const std::string& name) { return game::saved::get(*world, name); }
  bool logged(const std::string& line) const { return test::count_logged(*world, line) > 0; }
  int count_logged(const std::string& line) const { return test::count_logged(*world, line); }
  int ad_calls(const std::string& call, const std::string& kind) const { return count_ad_calls(network, call, kind); }

 private:
  // Static because its result is passed to the base class constructor, before this object's own
  // part exists.
  static pkg::AdConfig ad_config() {
    pkg::AdConfig config;
    for (int i = 0; i < 3; ++i) config.interstitial_ids[i] = "unit-" + std::to_string(i + 1);
    config.banner_id = "banner-unit";
    config.rewarded_video_id = "rewarded-unit";
    config.sandbox.fill = 1.0;
    config.sandbox.latency_seconds = 0.5;
    config.sandbox.auto_close_seconds = 1.0;
    return config;
  }
};

}  // namespace test
