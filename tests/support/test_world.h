#pragma once
// The World a game test runs, wired as the runtime wires its own: the services a run lends its World (a
// settings store in a scratch directory of the test's own, a device that only records links, the sandbox ad
// network and the analytics client) and the engine systems the test's builder asks for.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/device/device.h"
#include "engine/scene/world.h"
#include "engine/setup/world_builder.h"
#include "engine/store/settings_store.h"
#include "game/ads/ad_services.h"
#include "packages/adnet/ad_network.h"
#include "packages/analytics/analytics.h"
#include "tests/support/scratch_dir.h"

namespace testsupport {

class TestWorld {
 public:
  // Settings of a test World: background loads take the same frames every run. An empty `asset_root` reads
  // scene files from the scratch directory, where the test writes them.
  static engine::WorldSettings settings(std::string asset_root) {
    engine::WorldSettings s;
    s.asset_root = std::move(asset_root);
    s.background_loads_in_lockstep = true;
    return s;
  }

  // `tag` names the scratch directory, so one left by a crash can be traced to its test.
  TestWorld(const std::string& tag, engine::WorldBuilder builder, pkg::AdConfig ads = {})
      : dir(tag), network({std::move(ads), {}, {}}), analytics({{}, {}}) {
    EXPECT_FALSE(dir.path().empty()) << "no scratch directory for " << tag;
    EXPECT_TRUE(store.open(dir / "settings.db"));
    if (builder.settings().asset_root.empty()) builder.settings().asset_root = dir.path().string();
    world = builder.service(&store).service(&device).build();
    game::install_ad_services(*world, &network, &analytics);
  }
  TestWorld(const TestWorld&) = delete;
  TestWorld& operator=(const TestWorld&) = delete;

  ScratchDir dir;
  engine::SettingsStore store;
  engine::Device device;
  pkg::AdNetwork network;
  pkg::Analytics analytics;
  std::unique_ptr<engine::World>
      world;  // declared last: goes first, while the services it borrows still exist
};

}  // namespace testsupport
