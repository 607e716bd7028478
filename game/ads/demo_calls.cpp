/*
 * Passes button calls on to the shared AdsManager, looked up afresh each time and skipped while
 * there is none, and loads scenes by fixed build index, whichever scene is current.
 */
#include "game/ads/demo_calls.h"

#include "engine/scene/world.h"
#include "game/ads/ads_manager.h"

namespace game {

void DemoCalls::ShowBanner() {
  if (AdsManager* manager = AdsManager::Instance.get()) manager->ShowBanner();
}

void DemoCalls::HideBanner() {
  if (AdsManager* manager = AdsManager::Instance.get()) manager->DestroyBannerAd();
}

void DemoCalls::ShowInterstitial() {
  if (AdsManager* manager = AdsManager::Instance.get()) manager->ShowInterstitial();
}

void DemoCalls::LoadNextScene() { world().load_scene(1); }
void DemoCalls::LoadPrevScene() { world().load_scene(0); }

}  // namespace game
