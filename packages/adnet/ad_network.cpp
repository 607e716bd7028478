/*
 * Puts the public calls through to one NetworkCore, which the adverts created here are handed as
 * well, so a show made on an advert and a close or tick made on the network act on the same state.
 */
#include "packages/adnet/ad_network.h"

#include "packages/adnet/network_core.h"

namespace pkg {

// config_ is declared before core_, so its sandbox settings are in place when the core is built
// from them.
AdNetwork::AdNetwork(Options options)
    : config_(std::move(options.config)),
      core_(std::make_shared<detail::NetworkCore>(
          config_.sandbox,
          options.data_dir.empty() ? std::filesystem::path() : options.data_dir / "ads.jsonl",
          std::move(options.log))) {}

// rewarded_ is declared last and so destroyed first, while core_ can still record its destroy
// call.
AdNetwork::~AdNetwork() = default;

void AdNetwork::initialize(std::function<void(const InitializationStatus&)> on_complete) {
  core_->initialize(std::move(on_complete));
}

std::unique_ptr<InterstitialAd> AdNetwork::create_interstitial(const std::string& unit_id) {
  return std::make_unique<InterstitialAd>(core_, unit_id);
}

std::unique_ptr<BannerView> AdNetwork::create_banner(const std::string& unit_id, BannerSize size,
                                                     BannerPosition position) {
  return std::make_unique<BannerView>(core_, unit_id, size, position);
}

RewardedVideoAd& AdNetwork::rewarded_video() {
  if (!rewarded_) rewarded_ = std::make_unique<RewardedVideoAd>(core_);
  return *rewarded_;
}

void AdNetwork::tick(double real_now) { core_->tick(real_now); }
const std::optional<ShownAdvert>& AdNetwork::shown_advert() const { return core_->shown(); }
void AdNetwork::close_shown_advert() { core_->close_shown("player"); }
void AdNetwork::leave_application() { core_->leave_application(); }
std::vector<VisibleBanner> AdNetwork::visible_banners() const { return core_->visible_banners(); }
std::vector<nlohmann::json> AdNetwork::report() const { return core_->lines(); }

}  // namespace pkg
