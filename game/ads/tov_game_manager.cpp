/*
 * Forwards advert requests to AdsManager and progression events to the analytics service of the
 * attached World. The two paths are independent: adverts work with no World attached, and events
 * need no AdsManager. Either request is dropped quietly when its target is absent.
 */
#include "game/ads/tov_game_manager.h"

#include "engine/scene/world.h"
#include "game/ads/ads_manager.h"
#include "packages/analytics/analytics.h"

namespace game {

// The constructor is private, so the object is made with new here; std::make_unique could not
// reach it.
Tov_GameManager& Tov_GameManager::Instance() {
  if (!_instance) _instance.reset(new Tov_GameManager());
  return *_instance;
}

void Tov_GameManager::showInterstitial(int) {
  if (AdsManager* manager = AdsManager::Instance.get()) manager->ShowInterstitial();
}

void Tov_GameManager::showBanner(int) {
  if (AdsManager* manager = AdsManager::Instance.get()) manager->ShowBanner();
}

void Tov_GameManager::HideBanner() {
  if (AdsManager* manager = AdsManager::Instance.get()) manager->DestroyBannerAd();
}

// Before attach(), or after detach() of the same World, world_ is null and the event is dropped.
void Tov_GameManager::GameAnalyticeEventStart(const std::string& eventString) {
  if (auto* analytics = world_ ? world_->service<pkg::Analytics>() : nullptr)
    analytics->progression_event(pkg::ProgressionStatus::Start, eventString);
}

void Tov_GameManager::GameAnalyticeEventEnd(const std::string& eventString) {
  if (auto* analytics = world_ ? world_->service<pkg::Analytics>() : nullptr)
    analytics->progression_event(pkg::ProgressionStatus::Complete, eventString);
}

}  // namespace game
