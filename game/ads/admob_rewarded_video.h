#pragma once
// Loads the network's single rewarded video shortly after its screen starts; a button shows it. Watching it
// grants nothing.
#include <cstdint>
#include <optional>
#include <string>

#include "engine/scene/component.h"
#include "packages/adnet/ad_network.h"

namespace game {

class AdmobRewardedVideo : public engine::Component {
  MALLCART_COMPONENT(AdmobRewardedVideo)

 public:
  void on_first_frame() override;
  void on_destroy() override;

  void ShowRewardedVideo();
  float GetRamSizeSystem();

  void HandleRewardBasedVideoLoaded();
  void HandleRewardBasedVideoFailedToLoad(const std::string& message);
  void HandleRewardBasedVideoOpened();
  void HandleRewardBasedVideoStarted();
  void HandleRewardBasedVideoRewarded(const std::string& type, double amount);
  void HandleRewardBasedVideoClosed();
  void HandleRewardBasedVideoLeftApplication();

  bool can_call_ads() const { return canCAllAds; }
  bool requested() const { return rewardBasedVideo != nullptr; }

 private:
  engine::Sequence LateRequest();
  void RequestRewardBasedVideo();

  // Owned by the network, which outlives every scene; this component only refers to it.
  pkg::RewardedVideoAd* rewardBasedVideo = nullptr;
  bool canCAllAds = false;
  // The video object outlives this screen: handlers are taken off again when the component goes, so a
  // later screen's video never calls into a destroyed component.
  struct Tokens {
    std::uint64_t loaded, failed, opened, started, rewarded, closed, left;
  };
  std::optional<Tokens> handlers_;
};

}  // namespace game
