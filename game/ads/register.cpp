/*
 * Tells the engine's component registry about the advert components. Each add call opens a chain,
 * and the field and op calls on it tie a text name to a member pointer. The text is separate from
 * the C++ name, so renaming a member leaves the registered name as it was.
 */
#include "game/ads/register.h"

#include "engine/behaviour/registry.h"
#include "game/ads/admob_rewarded_video.h"
#include "game/ads/ads_manager.h"
#include "game/ads/demo_calls.h"

namespace game {

void register_ads_components(engine::ComponentRegistry& r) {
  // The ids and the test switch are registered as fields, so they are data of the component, while
  // the operations take no values from here.
  r.add<AdsManager>("AdsManager")
      .field("AppId", &AdsManager::AppId)
      .field("InterstitialId", &AdsManager::InterstitialId)
      .field("InterstitialId2", &AdsManager::InterstitialId2)
      .field("InterstitialId3", &AdsManager::InterstitialId3)
      .field("bannerId", &AdsManager::bannerId)
      .field("RewardedVideoId", &AdsManager::RewardedVideoId)
      .field("TestMode", &AdsManager::TestMode)
      .op("ShowInterstitial", &AdsManager::ShowInterstitial)
      .op("ShowInterstitialAd3", &AdsManager::ShowInterstitialAd3)
      .op("TestInterstitial", &AdsManager::TestInterstitial)
      .op("InitializeAds", &AdsManager::InitializeAds)
      .op("DestroyInterstitialAd", &AdsManager::DestroyInterstitialAd)
      .op("DestroyInterstitialAd2", &AdsManager::DestroyInterstitialAd2)
      .op("DestroyInterstitialAd3", &AdsManager::DestroyInterstitialAd3)
      .op("MoreApps", &AdsManager::MoreApps)
      .op("ShowBanner", &AdsManager::ShowBanner)
      .op("DestroyBannerAd", &AdsManager::DestroyBannerAd);

  // This component registers no fields, just its one operation.
  r.add<AdmobRewardedVideo>("AdmobRewardedVideo")
      .op("ShowRewardedVideo", &AdmobRewardedVideo::ShowRewardedVideo);

  // ShowBanner and ShowInterstitial are also registered for AdsManager; the names can repeat
  // because each chain belongs to its own component. HideBanner here ends in AdsManager's
  // DestroyBannerAd.
  r.add<DemoCalls>("DemoCalls")
      .op("ShowBanner", &DemoCalls::ShowBanner)
      .op("HideBanner", &DemoCalls::HideBanner)
      .op("ShowInterstitial", &DemoCalls::ShowInterstitial)
      .op("LoadNextScene", &DemoCalls::LoadNextScene)
      .op("LoadPrevScene", &DemoCalls::LoadPrevScene);
}

}  // namespace game
