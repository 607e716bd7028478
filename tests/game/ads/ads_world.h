#pragma once
// A World with a device of a chosen memory size, the sandbox ad network and the analytics client, stepped in
// frames of 1/16 s so that every staged time falls exactly on a frame.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/behaviour/registry.h"
#include "engine/device/device.h"
#include "engine/scene/world.h"
#include "game/ads/ad_services.h"
#include "game/ads/ads_manager.h"
#include "game/ads/register.h"
#include "packages/adnet/ad_network.h"
#include "packages/analytics/analytics.h"
#include "tests/game/run_queries.h"

namespace test {

inline constexpr double kFrame = 0.0625;

struct AdsWorldSettings {
  int memory_mb = 2048;
  double fill = 1.0;
  double latency = 0.5;
  std::string interstitial_ids[3] = {"unit-1", "unit-2", "unit-3"};
};

inline pkg::AdConfig ads_config(const AdsWorldSettings& s) {
  pkg::AdConfig config;
  for (int i = 0; i < 3; ++i) config.interstitial_ids[i] = s.interstitial_ids[i];
  config.banner_id = "banner-unit";
  config.rewarded_video_id = "rewarded-unit";
  config.sandbox.fill = s.fill;
  config.sandbox.latency_seconds = s.latency;
  return config;
}

class AdsWorld {
 public:
  explicit AdsWorld(AdsWorldSettings s = {}, engine::WorldSettings world_settings = {})
      : network({ads_config(s), {}, {}}), analytics({{}, {}}) {
    static bool registered = false;
    if (!registered) game::register_ads_components(engine::ComponentRegistry::global());
    registered = true;
    device.set_memory_mb(s.memory_mb);
    world = std::make_unique<engine::World>(world_settings);
    world->set_service<engine::Device>(&device);
    game::install_ad_services(*world, &network, &analytics);
  }

  // A new object called `name` carrying one new component of type T.
  template <typename T>
  T& add(const std::string& name) {
    return world->create_object(name).add_component<T>();
  }

  game::AdsManager& add_manager(const std::string& name = "AdsManager") { return add<game::AdsManager>(name); }

  // Runs frames until `seconds` more of real time have passed.
  void run(double seconds) {
    for (int frames = static_cast<int>(seconds / kFrame + 0.5); frames > 0; --frames) world->tick(kFrame);
  }
  double now() const { return world->clock().real_time; }

  // Real times at which the network was asked for an interstitial object (of `unit` only, when given).
  std::vector<double> requests(std::optional<std::string> unit = std::nullopt) const {
    std::vector<double> out;
    for (const auto& line : network.report())
      if (line.value("call", "") == "create" && line.value("kind", "") == "interstitial" &&
          (!unit || line.value("unit", "") == *unit))
        out.push_back(line["t"].get<double>());
    return out;
  }
  int count(const std::string& call, const std::string& kind) const { return count_ad_calls(network, call, kind); }
  bool logged(const std::string& text) const { return count_logged(*world, text) > 0; }
  int log_count(const std::string& text) const { return count_logged(*world, text); }

  engine::Device device;
  pkg::AdNetwork network;
  pkg::Analytics analytics;
  std::unique_ptr<engine::World> world;  // declared last: goes first, while the clients still exist
};

}  // namespace test
