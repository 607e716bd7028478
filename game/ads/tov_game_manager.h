#pragma once
// The facade through which the template flow asks for adverts and sends analytics progression events. A plain
// object, not a behaviour: the single instance is made on first use and lives to the end of the run.
#include <memory>
#include <string>

namespace engine {
class World;
}

namespace game {

class Tov_GameManager {
 public:
  static Tov_GameManager& Instance();

  // Placement numbers (2 paused, 3 won, 4 lost, menus) are accepted and ignored: every interstitial goes
  // through the slot order of AdsManager and every banner is its single banner.
  void showInterstitial(int indexNo);
  void showBanner(int indexNo);
  void HideBanner();
  void GameAnalyticeEventStart(const std::string& eventString);
  void GameAnalyticeEventEnd(const std::string& eventString);
  void showMoreFunURL() {}
  void showRateUsURL() {}

  // The World whose analytics service receives the events (set by install_ad_services, cleared when that
  // World goes). The advert operations need none: they go to AdsManager::Instance.
  void attach(engine::World* world) { world_ = world; }
  void detach(const engine::World* world) {
    if (world_ == world) world_ = nullptr;
  }

 private:
  Tov_GameManager() = default;

  static inline std::unique_ptr<Tov_GameManager> _instance;
  engine::World* world_ = nullptr;
};

}  // namespace game
