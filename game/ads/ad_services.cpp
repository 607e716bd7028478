/*
 * Hands the World both clients, then adds a system that ticks the network and whose destructor
 * takes the World back off the facade.
 */
#include "game/ads/ad_services.h"

#include "engine/scene/world.h"
#include "game/ads/tov_game_manager.h"
#include "packages/adnet/ad_network.h"
#include "packages/analytics/analytics.h"

namespace game {
namespace {

class AdNetworkSystem : public engine::WorldSystem {
 public:
  AdNetworkSystem(engine::World& world, pkg::AdNetwork* network) : world_(world), network_(network) {}
  ~AdNetworkSystem() override { Tov_GameManager::Instance().detach(&world_); }

  void frame_begin(engine::World& world) override {
    if (network_) network_->tick(world.clock().real_time);
  }

 private:
  engine::World& world_;
  pkg::AdNetwork* network_;
};

}  // namespace

void install_ad_services(engine::World& world, pkg::AdNetwork* network, pkg::Analytics* analytics) {
  world.set_service<pkg::AdNetwork>(network);
  world.set_service<pkg::Analytics>(analytics);
  // Added even when the network is null: frame_begin then does nothing, but the destructor is
  // still needed to undo the attach below.
  world.add_system(std::make_unique<AdNetworkSystem>(world, network));
  Tov_GameManager::Instance().attach(&world);
}

}  // namespace game
