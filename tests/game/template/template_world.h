#pragma once
// A World for the template behaviours: settings store and scene files in a scratch folder of its own, device,
// sandbox ad network and analytics, every component set registered, scenes built from JSON text. Frames are
// 1/50 s, so one frame is one physics step and waits of the behaviours land on frames.
#include <fstream>
#include <memory>
#include <nlohmann/json.hpp>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/audio/register_audio_components.h"
#include "engine/behaviour/registry.h"
#include "engine/physics/physics_components.h"
#include "engine/scene/scene_file.h"
#include "engine/ui/register.h"
#include "game/ads/register.h"
#include "game/gameplay/register.h"
#include "game/template/register.h"
#include "packages/vehicle/register_vehicle_components.h"
#include "tests/game/run_queries.h"
#include "tests/support/test_world.h"

namespace test {

inline constexpr double kFrame = 0.02;

inline pkg::AdConfig template_ads_config() {
  pkg::AdConfig config;
  for (int i = 0; i < 3; ++i) config.interstitial_ids[i] = "unit-" + std::to_string(i + 1);
  config.banner_id = "banner-unit";
  config.rewarded_video_id = "rewarded-unit";
  config.sandbox.fill = 1.0;
  config.sandbox.latency_seconds = 0.2;
  return config;
}

class TemplateWorld : public testsupport::TestWorld {
 public:
  explicit TemplateWorld(engine::Platform platform = engine::Platform::Desktop)
      : TestWorld("template", engine::WorldBuilder(settings("")).physics(), template_ads_config()) {
    static bool registered = false;
    if (!registered) {
      auto& r = engine::ComponentRegistry::global();
      engine::register_ui_components(r);
      engine::register_audio_components(r);
      engine::register_physics_components(r);
      pkg::register_vehicle_components(r);
      game::register_ads_components(r);
      game::register_gameplay_components(r);
      game::register_template_components(r);
      registered = true;
    }
    device.set_platform(platform);
  }

  // Builds `objects` (a JSON array of scene objects) as the current scene. Fails the test on errors.
  bool load(const nlohmann::json& objects, const std::string& name = "GamePlay") {
    engine::SceneData data{name + ".json", name, objects};
    world->load_scene_now(data, name, 0);
    return world->scene_name() == name;
  }
  // Writes scene files and a scene list so loads by index and name work.
  void scene_list(const std::vector<std::pair<std::string, nlohmann::json>>& scenes) {
    engine::SceneList list;
    for (auto& [name, objects] : scenes) {
      std::string file = name + ".json";
      std::ofstream(dir / file) << nlohmann::json{{"name", name}, {"objects", objects}}.dump();
      list.scenes.push_back({name, file});
    }
    world->set_scene_list(list);
  }

  void frames(int n) {
    for (int i = 0; i < n; ++i) world->tick(kFrame);
  }
  void run(double seconds) { frames(static_cast<int>(seconds / kFrame + 0.5)); }

  engine::SceneObject& find(const std::string& path) const {
    engine::SceneObject* o = world->find(path);
    if (!o) throw std::runtime_error("no object " + path);
    return *o;
  }
  template <class T>
  T& get(const std::string& path) const {
    T* c = find(path).find_component<T>();
    if (!c) throw std::runtime_error("no component on " + path);
    return *c;
  }
  bool active(const std::string& path) const { return find(path).active_in_tree(); }
  int key(const std::string& k) const { return store.read_int(k); }
  void set_key(const std::string& k, int v) { store.write_int(k, v); }
  int log_count(const std::string& text) const { return count_logged(*world, text); }
  int events_named(const std::string& name) const {
    int n = 0;
    for (auto& e : analytics.events()) n += e.name == name;
    return n;
  }
  int calls(const std::string& call, const std::string& kind) const {
    return count_ad_calls(network, call, kind);
  }
};

}  // namespace test
