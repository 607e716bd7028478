/*
 * Keeps three interstitial slots filled and shows the first one available. The first frame sets
 * the memory gate; lateActive then initialises the network and starts RequestStepvise, which fills
 * the slots one after another through request_slot. Load events set or clear each slot's
 * availability flag, ShowInterstitial picks a slot by those flags, and show_slot schedules that
 * slot's next request. The slots differ only in the fields and member-function pointers they pass
 * to the shared bodies. The banner is separate and is created when ShowBanner is called.
 */
#include "game/ads/ads_manager.h"

#include "engine/device/device.h"
#include "engine/scene/world.h"
#include "game/ads/device_text.h"

namespace game {
namespace {

// The ad network's initialisation reports a status that nothing needs; one shared do-nothing callback.
const std::function<void(const pkg::InitializationStatus&)>& initialization_complete() {
  // Static, so the reference returned stays valid after the call.
  static const std::function<void(const pkg::InitializationStatus&)> callback = [](const auto&) {};
  return callback;
}

// An id set in the scene wins over the configured one.
void fill_if_empty(std::string& field, const std::string& configured) {
  if (field.empty()) field = configured;
}

}  // namespace

pkg::AdNetwork* AdsManager::network() const { return world().service<pkg::AdNetwork>(); }

void AdsManager::on_create() {
  // A duplicate stops here, so it is neither made persistent nor given ids.
  if (!claim_single_instance(Instance)) return;
  world().make_persistent(object());
  if (auto* net = network()) {
    const pkg::AdConfig& config = net->config();
    fill_if_empty(AppId, config.app_id);
    fill_if_empty(InterstitialId, config.interstitial_ids[0]);
    fill_if_empty(InterstitialId2, config.interstitial_ids[1]);
    fill_if_empty(InterstitialId3, config.interstitial_ids[2]);
    fill_if_empty(bannerId, config.banner_id);
    fill_if_empty(RewardedVideoId, config.rewarded_video_id);
  }
}

void AdsManager::on_first_frame() {
  if (Instance != this) return;  // a duplicate waiting for its removal takes no part
  // Exactly 1024 does not pass. While this is false, lateActive requests nothing and the
  // interstitial show calls return at once.
  canCAllAds = GetRamSizeSystem() > 1024.0f;
  start_sequence(lateActive());
}

engine::Sequence AdsManager::lateActive() {
  co_await engine::seconds(1.0);
  if (canCAllAds) {
    InitializeAds();
    // Runs as its own sequence beside this one. Counted from the first frame, the slots are
    // requested at about 1.0 + 1.5 = 2.5 s, 3.5 s and 4.5 s.
    start_sequence(RequestStepvise());
  }
  co_await engine::seconds(0.5);
}

void AdsManager::InitializeAds() {
  if (auto* net = network()) net->initialize(initialization_complete());
}

// Also started by ShowInterstitial when no slot is available; slot 1 is then requested 1.5 s after
// that call.
engine::Sequence AdsManager::RequestStepvise() {
  co_await engine::seconds(1.5);
  RequestInterstitial();
  co_await engine::seconds(1.0);
  RequestInterstitial2();
  co_await engine::seconds(1.0);
  RequestInterstitial3();
  co_await engine::seconds(0.1);
}

std::string AdsManager::interstitial_unit(const std::string& configured) const {
  if (!TestMode) return configured;
  auto* net = network();
  return net ? net->config().test_interstitial_id : pkg::kSandboxTestInterstitialUnit;
}

// Replaces one slot's advert. `ad` and `available` refer to the slot's own fields, and the
// member-function pointers name its handlers: RequestInterstitial2 passes interstitial2,
// InterstitialAvailable2 and the handlers ending in 2. With no network the slot is left as it was.
void AdsManager::request_slot(std::unique_ptr<pkg::InterstitialAd>& ad, bool& available,
                              const std::string& unit, Handler loaded,
                              void (AdsManager::*failed)(const std::string&), Handler opened, Handler closed,
                              Handler leaving) {
  auto* net = network();
  if (!net) return;
  ad.reset();  // the old object goes before its replacement is made
  ad = net->create_interstitial(interstitial_unit(unit));
  // The new object has loaded nothing yet. This must come before load(), or it could overwrite the
  // true set by a load event.
  available = false;
  // The slot's object dies with this manager, so its handlers never outlive `this`.
  ad->on_loaded.add([this, loaded] { (this->*loaded)(); });
  ad->on_failed_to_load.add([this, failed](const std::string& message) { (this->*failed)(message); });
  ad->on_opening.add([this, opened] { (this->*opened)(); });
  ad->on_closed.add([this, closed] { (this->*closed)(); });
  ad->on_leaving_application.add([this, leaving] { (this->*leaving)(); });
  // Loading comes last, once every handler is in place to hear its outcome.
  ad->load(AdRequestBuild());
}

void AdsManager::RequestInterstitial() {
  request_slot(interstitial, InterstitialAvailable1, InterstitialId, &AdsManager::HandleOnAdLoaded,
               &AdsManager::HandleOnAdFailedToLoad, &AdsManager::HandleOnAdOpened,
               &AdsManager::HandleOnAdClosed, &AdsManager::HandleOnAdLeavingApplication);
}
void AdsManager::RequestInterstitial2() {
  request_slot(interstitial2, InterstitialAvailable2, InterstitialId2, &AdsManager::HandleOnAdLoaded2,
               &AdsManager::HandleOnAdFailedToLoad2, &AdsManager::HandleOnAdOpened2,
               &AdsManager::HandleOnAdClosed2, &AdsManager::HandleOnAdLeavingApplication2);
}
void AdsManager::RequestInterstitial3() {
  request_slot(interstitial3, InterstitialAvailable3, InterstitialId3, &AdsManager::HandleOnAdLoaded3,
               &AdsManager::HandleOnAdFailedToLoad3, &AdsManager::HandleOnAdOpened3,
               &AdsManager::HandleOnAdClosed3, &AdsManager::HandleOnAdLeavingApplication3);
}

// The lowest available slot wins: with slot 1 empty and slots 2 and 3 loaded, slot 2 is shown and
// only slot 2 is requested again. With none available this call shows nothing and asks for all
// three afresh.
void AdsManager::ShowInterstitial() {
  if (!canCAllAds) return;
  if (InterstitialAvailable1) {
    ShowInterstitialAd1();
  } else if (InterstitialAvailable2) {
    ShowInterstitialAd2();
  } else if (InterstitialAvailable3) {
    ShowInterstitialAd3();
  } else {
    start_sequence(RequestStepvise());
  }
}

void AdsManager::show_slot(pkg::InterstitialAd* ad, engine::Sequence (AdsManager::*delayed_request)()) {
  // Checked here too because TestInterstitial and ShowInterstitialAd3 arrive without passing
  // through ShowInterstitial.
  if (!canCAllAds) return;
  // The pointer is null before the slot's first request and after its Destroy call; that counts as
  // not loaded.
  if (ad && ad->is_loaded()) ad->show();
  start_sequence((this->*delayed_request)());
}

void AdsManager::ShowInterstitialAd1() { show_slot(interstitial.get(), &AdsManager::DelayedRequest1); }
void AdsManager::ShowInterstitialAd2() { show_slot(interstitial2.get(), &AdsManager::DelayedRequest2); }
void AdsManager::ShowInterstitialAd3() { show_slot(interstitial3.get(), &AdsManager::DelayedRequest3); }
void AdsManager::TestInterstitial() { ShowInterstitialAd1(); }

// These three are plain functions, not coroutines: each returns the sequence that
// request_after_advert creates for its slot.
engine::Sequence AdsManager::DelayedRequest1() { return request_after_advert(&AdsManager::RequestInterstitial); }
engine::Sequence AdsManager::DelayedRequest2() { return request_after_advert(&AdsManager::RequestInterstitial2); }
engine::Sequence AdsManager::DelayedRequest3() { return request_after_advert(&AdsManager::RequestInterstitial3); }

// Real time: adverts are shown from dialogs that stop the game clock, and the next one must still be loaded.
engine::Sequence AdsManager::request_after_advert(Handler request) {
  // `request` is a by-value parameter, so the coroutine keeps its own copy across this wait.
  co_await engine::real_seconds(3.0);
  (this->*request)();
  co_await engine::real_seconds(0.1);
}

void AdsManager::DestroyInterstitialAd() { interstitial.reset(); }
void AdsManager::DestroyInterstitialAd2() { interstitial2.reset(); }
void AdsManager::DestroyInterstitialAd3() { interstitial3.reset(); }

void AdsManager::ShowBanner() {
  auto* net = network();
  if (!net) return;
  bannerView.reset();
  const std::string unit = TestMode ? net->config().test_banner_id : bannerId;
  bannerView = net->create_banner(unit, pkg::BannerSize::standard(), pkg::BannerPosition::Top);
  // Slot 1's handlers can be shared here because these three only write to the log. Its loaded and
  // failed handlers could not: they would change InterstitialAvailable1 on a banner's event.
  bannerView->on_opening.add([this] { HandleOnAdOpened(); });
  bannerView->on_closed.add([this] { HandleOnAdClosed(); });
  bannerView->on_leaving_application.add([this] { HandleOnAdLeavingApplication(); });
  bannerView->load(AdRequestBuild());
}

void AdsManager::DestroyBannerAd() { bannerView.reset(); }

void AdsManager::MoreApps(const std::string& url) {
  if (auto* device = world().service<engine::Device>()) device->open_link(url);
}

float AdsManager::GetRamSizeSystem() {
  auto* device = world().service<engine::Device>();
  // No Device service means 0, which keeps the memory gate shut.
  return device ? static_cast<float>(device->memory_mb()) : 0.0f;
}

bool AdsManager::IsAndroid11() {
  auto* device = world().service<engine::Device>();
  return device && device_text::is_android_11(device->operating_system());
}

bool AdsManager::IsValidSDK() {
  auto* device = world().service<engine::Device>();
  // Without a Device the check still runs, on an empty system name and a memory size of 0.
  return device_text::is_valid_sdk(device ? device->operating_system() : std::string(), GetRamSizeSystem());
}

int AdsManager::GetapiLevel() {
  auto* device = world().service<engine::Device>();
  return device ? device_text::api_level(device->operating_system()) : 0;
}

bool AdsManager::IsInternetAvailable() {
  auto* device = world().service<engine::Device>();
  // A missing Device counts as offline; any state other than offline counts as available.
  return device && device->reachability() != engine::Reachability::offline;
}

// Apart from request_slot, which clears a flag for each new object, the loaded and failed handlers
// are the only writers of the availability flags.
void AdsManager::HandleOnAdLoaded() { InterstitialAvailable1 = true; }
void AdsManager::HandleOnAdLoaded2() { InterstitialAvailable2 = true; }
void AdsManager::HandleOnAdLoaded3() { InterstitialAvailable3 = true; }
void AdsManager::HandleOnAdFailedToLoad(const std::string&) { InterstitialAvailable1 = false; }
void AdsManager::HandleOnAdFailedToLoad2(const std::string&) { InterstitialAvailable2 = false; }
void AdsManager::HandleOnAdFailedToLoad3(const std::string&) { InterstitialAvailable3 = false; }
void AdsManager::HandleOnAdOpened() { world().log("HandleAdOpened event received"); }
void AdsManager::HandleOnAdOpened2() { world().log("HandleAdOpened 2 event received"); }
void AdsManager::HandleOnAdOpened3() { world().log("HandleAdOpened 3 event received"); }
void AdsManager::HandleOnAdClosed() { world().log("HandleAdClosed event received"); }
void AdsManager::HandleOnAdClosed2() { world().log("HandleAdClosed 2 event received"); }
void AdsManager::HandleOnAdClosed3() { world().log("HandleAdClosed 3 event received"); }
void AdsManager::HandleOnAdLeavingApplication() { world().log("HandleAdLeavingApplication event received"); }
void AdsManager::HandleOnAdLeavingApplication2() { HandleOnAdLeavingApplication(); }
void AdsManager::HandleOnAdLeavingApplication3() { HandleOnAdLeavingApplication(); }

bool AdsManager::interstitial_available(int slot) const {
  switch (slot) {
    case 1:
      return InterstitialAvailable1;
    case 2:
      return InterstitialAvailable2;
    case 3:
      return InterstitialAvailable3;
  }
  // Slots count from 1, so 0, 4 or a negative number is simply not available.
  return false;
}

// The manager keeps ownership. The slot's next request or Destroy call frees the object, so
// callers must not hold the pointer; it is null for an empty slot or a number outside 1 to 3.
const pkg::InterstitialAd* AdsManager::interstitial_ad(int slot) const {
  switch (slot) {
    case 1:
      return interstitial.get();
    case 2:
      return interstitial2.get();
    case 3:
      return interstitial3.get();
  }
  return nullptr;
}

}  // namespace game
