#pragma once
// The run's one advert owner: three interstitial slots loaded in stages, the banner, and the rewarded-video
// unit id. Its object survives scene loads; a later duplicate removes itself. Callers never wait for it.
#include <memory>
#include <string>

#include "engine/scene/component.h"
#include "packages/adnet/ad_network.h"

namespace game {

class AdsManager : public engine::Component {
  MALLCART_COMPONENT(AdsManager)

 public:
  static inline engine::Ref<AdsManager> Instance;

  // Identifiers; fields left empty in the scene take the configured ids (assets/config/ads.json) on creation.
  std::string AppId;  // passed to no call
  std::string InterstitialId;
  std::string InterstitialId2;
  std::string InterstitialId3;
  std::string bannerId;
  std::string RewardedVideoId;
  // Every slot loads the network's test interstitial and the banner its test banner. The rewarded video keeps
  // RewardedVideoId.
  bool TestMode = false;

  void on_create() override;
  void on_first_frame() override;

  void ShowInterstitial();
  void ShowInterstitialAd3();
  void TestInterstitial();
  void InitializeAds();
  void DestroyInterstitialAd();
  void DestroyInterstitialAd2();
  void DestroyInterstitialAd3();
  void MoreApps(const std::string& url);
  void ShowBanner();
  void DestroyBannerAd();

  // Device queries: no part of the game calls them.
  float GetRamSizeSystem();
  bool IsAndroid11();
  bool IsValidSDK();
  int GetapiLevel();
  bool IsInternetAvailable();

  // Slot event handlers. Slot 1's opening, closed and leaving handlers also serve the banner.
  void HandleOnAdLoaded();
  void HandleOnAdLoaded2();
  void HandleOnAdLoaded3();
  void HandleOnAdFailedToLoad(const std::string& message);
  void HandleOnAdFailedToLoad2(const std::string& message);
  void HandleOnAdFailedToLoad3(const std::string& message);
  void HandleOnAdOpened();
  void HandleOnAdOpened2();
  void HandleOnAdOpened3();
  void HandleOnAdClosed();
  void HandleOnAdClosed2();
  void HandleOnAdClosed3();
  void HandleOnAdLeavingApplication();
  void HandleOnAdLeavingApplication2();
  void HandleOnAdLeavingApplication3();

  // Read-only views for tests and the report.
  bool can_call_ads() const { return canCAllAds; }
  bool interstitial_available(int slot) const;  // slot 1..3
  const pkg::InterstitialAd* interstitial_ad(int slot) const;
  const pkg::BannerView* banner() const { return bannerView.get(); }

 private:
  void ShowInterstitialAd1();
  void ShowInterstitialAd2();
  void RequestInterstitial();
  void RequestInterstitial2();
  void RequestInterstitial3();
  pkg::AdRequest AdRequestBuild() const { return {}; }
  engine::Sequence lateActive();
  engine::Sequence RequestStepvise();
  engine::Sequence DelayedRequest1();
  engine::Sequence DelayedRequest2();
  engine::Sequence DelayedRequest3();

  pkg::AdNetwork* network() const;
  std::string interstitial_unit(const std::string& configured) const;
  // Shared body of ShowInterstitialAd1..3: show when loaded, re-request 3 s of real time later either way.
  void show_slot(pkg::InterstitialAd* ad, engine::Sequence (AdsManager::*delayed_request)());
  using Handler = void (AdsManager::*)();
  // Shared body of DelayedRequest1..3: `request` after 3 s of real time.
  engine::Sequence request_after_advert(Handler request);
  void request_slot(std::unique_ptr<pkg::InterstitialAd>& ad, bool& available, const std::string& unit,
                    Handler loaded, void (AdsManager::*failed)(const std::string&), Handler opened,
                    Handler closed, Handler leaving);

  bool canCAllAds = false;
  std::unique_ptr<pkg::InterstitialAd> interstitial;
  std::unique_ptr<pkg::InterstitialAd> interstitial2;
  std::unique_ptr<pkg::InterstitialAd> interstitial3;
  bool InterstitialAvailable1 = false;
  bool InterstitialAvailable2 = false;
  bool InterstitialAvailable3 = false;
  std::unique_ptr<pkg::BannerView> bannerView;
};

}  // namespace game
