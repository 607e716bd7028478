/*
 * Loads one rewarded video on a timer and shows it on request. The first frame fixes the memory
 * gate and starts LateRequest, which initialises the network after about 1 s and, after about 2 s,
 * takes the unit id from AdsManager, subscribes to the network's video object and loads it.
 * ShowRewardedVideo only ever shows what that single request brought in. The subscriptions last
 * until on_destroy removes them.
 */
#include "game/ads/admob_rewarded_video.h"

#include "engine/device/device.h"
#include "engine/scene/world.h"
#include "game/ads/ads_manager.h"

namespace game {

float AdmobRewardedVideo::GetRamSizeSystem() {
  auto* device = world().service<engine::Device>();
  // With no Device service the size counts as 0, which fails the gate in on_first_frame.
  return device ? static_cast<float>(device->memory_mb()) : 0.0f;
}

void AdmobRewardedVideo::on_first_frame() {
  // The comparison is strict: a device reporting exactly 1024 makes no advert calls, one reporting
  // 1025 does.
  canCAllAds = GetRamSizeSystem() > 1024.0f;
  start_sequence(LateRequest());
}

engine::Sequence AdmobRewardedVideo::LateRequest() {
  co_await engine::seconds(1.0);
  if (canCAllAds) {
    if (auto* net = world().service<pkg::AdNetwork>())
      net->initialize([](const pkg::InitializationStatus&) {});
  }
  co_await engine::seconds(1.0);
  if (canCAllAds) RequestRewardBasedVideo();
  co_await engine::seconds(0.2);
}

void AdmobRewardedVideo::RequestRewardBasedVideo() {
  AdsManager* manager = AdsManager::Instance.get();
  auto* net = world().service<pkg::AdNetwork>();
  // Without an AdsManager there is no unit id, so nothing is requested and rewardBasedVideo stays
  // null.
  if (!manager || !net) return;
  const std::string unit = manager->RewardedVideoId;
  rewardBasedVideo = &net->rewarded_video();
  auto& video = *rewardBasedVideo;
  // Tokens is filled by position and its fields share one type, so these lines must keep the
  // struct's order; a swap would compile and make on_destroy remove the wrong handlers.
  handlers_ = Tokens{
      video.on_loaded.add([this] { HandleRewardBasedVideoLoaded(); }),
      video.on_failed_to_load.add([this](const std::string& m) { HandleRewardBasedVideoFailedToLoad(m); }),
      video.on_opening.add([this] { HandleRewardBasedVideoOpened(); }),
      video.on_started.add([this] { HandleRewardBasedVideoStarted(); }),
      video.on_rewarded.add([this](const std::string& t, double a) { HandleRewardBasedVideoRewarded(t, a); }),
      video.on_closed.add([this] { HandleRewardBasedVideoClosed(); }),
      video.on_leaving_application.add([this] { HandleRewardBasedVideoLeftApplication(); }),
  };
  // Loading comes after the subscriptions so that no event it raises is missed.
  video.load(pkg::AdRequest{}, unit);
}

void AdmobRewardedVideo::on_destroy() {
  // A component destroyed before its request was made has no handlers to take off.
  if (!rewardBasedVideo || !handlers_) return;
  auto& video = *rewardBasedVideo;
  video.on_loaded.remove(handlers_->loaded);
  video.on_failed_to_load.remove(handlers_->failed);
  video.on_opening.remove(handlers_->opened);
  video.on_started.remove(handlers_->started);
  video.on_rewarded.remove(handlers_->rewarded);
  video.on_closed.remove(handlers_->closed);
  video.on_leaving_application.remove(handlers_->left);
  handlers_.reset();
}

void AdmobRewardedVideo::ShowRewardedVideo() {
  if (!canCAllAds) return;
  // Before the request (the first 2 s, or with no ad manager) there is no object: that is "not loaded".
  if (rewardBasedVideo && rewardBasedVideo->is_loaded()) {
    rewardBasedVideo->show();
    world().log("RewardedVideoIsCalling");
  } else {
    world().log("RewardedVideoIsNotCalling");
  }
}

void AdmobRewardedVideo::HandleRewardBasedVideoLoaded() {
  world().log("HandleRewardBasedVideoLoaded event received");
}
void AdmobRewardedVideo::HandleRewardBasedVideoFailedToLoad(const std::string& message) {
  world().log("HandleRewardBasedVideoFailedToLoad event received with message: " + message);
}
void AdmobRewardedVideo::HandleRewardBasedVideoOpened() {
  world().log("HandleRewardBasedVideoOpened event received");
}
void AdmobRewardedVideo::HandleRewardBasedVideoStarted() {
  world().log("HandleRewardBasedVideoStarted event received");
}
// Watching grants nothing: no coins, no unlock, no saved key, no log line.
void AdmobRewardedVideo::HandleRewardBasedVideoRewarded(const std::string&, double) {}
void AdmobRewardedVideo::HandleRewardBasedVideoClosed() {
  world().log("HandleRewardBasedVideoClosed event received");
}
void AdmobRewardedVideo::HandleRewardBasedVideoLeftApplication() {
  world().log("HandleRewardBasedVideoLeftApplication event received");
}

}  // namespace game
