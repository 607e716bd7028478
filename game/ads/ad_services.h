#pragma once
// Wiring of the ad network and analytics clients into a World.
namespace engine {
class World;
}
namespace pkg {
class AdNetwork;
class Analytics;
}  // namespace pkg

namespace game {

// Makes both clients World services (either may be null), ticks the network at the start of every frame on
// the World's real time, so advert events arrive before any behaviour runs, and points the Tov_GameManager
// facade at this World until the World goes. Both clients must outlive the World.
void install_ad_services(engine::World& world, pkg::AdNetwork* network, pkg::Analytics* analytics);

}  // namespace game
