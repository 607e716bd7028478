#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "packages/adnet/ad_config.h"
#include "packages/adnet/banner_view.h"
#include "packages/adnet/interstitial_ad.h"
#include "packages/adnet/rewarded_video_ad.h"
#include "packages/analytics/jsonl_log.h"

namespace pkg {

struct InitializationStatus {
  bool ready = true;
  std::string description;
};

// The advert currently covering the screen; the desktop front-end draws it as a house advert with a close
// button and calls AdNetwork::close_shown_advert() when it is pressed.
struct ShownAdvert {
  AdKind kind;
  std::string unit_id;
  std::uint64_t object_id;
  double shown_at;  // real seconds
};

struct VisibleBanner {
  std::string unit_id;
  std::uint64_t object_id;
  BannerSize size;
  BannerPosition position;
};

// Ad network client over our local sandbox network. Nothing here blocks or uses threads: loads complete after
// the configured latency of real time and every event is delivered from tick(), on the caller's thread, never
// from inside the call that caused it. Fill is drawn from a seeded generator, so a run repeats exactly.
// Every call and event is one line of `ads.jsonl` in the data dir and of report().
class AdNetwork {
 public:
  struct Options {
    AdConfig config;                 // identifiers for the game, and config.sandbox for the network
    std::filesystem::path data_dir;  // empty: the call log is kept in memory only
    JsonlLog::LogFn log;             // receives the one line about an unwritable data dir
  };

  explicit AdNetwork(Options options);
  ~AdNetwork();
  AdNetwork(const AdNetwork&) = delete;
  AdNetwork& operator=(const AdNetwork&) = delete;

  const AdConfig& config() const { return config_; }

  // The completion callback runs from the next tick(). Calling it again is harmless.
  void initialize(std::function<void(const InitializationStatus&)> on_complete);
  std::unique_ptr<InterstitialAd> create_interstitial(const std::string& unit_id);
  std::unique_ptr<BannerView> create_banner(const std::string& unit_id, BannerSize size,
                                            BannerPosition position);
  // The single rewarded-video object, created on first use and owned by the network.
  RewardedVideoAd& rewarded_video();

  // Advances the network to `real_now` (seconds, never going back) and delivers every event due by then.
  void tick(double real_now);

  const std::optional<ShownAdvert>& shown_advert() const;
  void close_shown_advert();  // the close button of the house advert
  void leave_application();   // the player followed the shown advert's link
  std::vector<VisibleBanner> visible_banners() const;

  // The calls and events kept in memory (the first and the latest of a long run), for the report's `ads`.
  std::vector<nlohmann::json> report() const;

 private:
  AdConfig config_;
  std::shared_ptr<detail::NetworkCore> core_;
  std::unique_ptr<RewardedVideoAd> rewarded_;
};

}  // namespace pkg
