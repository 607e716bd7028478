#pragma once

#include "packages/adnet/ad_object.h"

namespace pkg {

// The network's single rewarded-video object: it takes its unit id with each load, and pays a reward when the
// player has watched it long enough.
class RewardedVideoAd : public AdObject {
 public:
  explicit RewardedVideoAd(const std::shared_ptr<detail::NetworkCore>& core)
      : AdObject(core, AdKind::RewardedVideo, {}) {}

  void load(const AdRequest& request, const std::string& unit_id) {
    if (state() != State::Showing) set_unit_id(unit_id);  // a load while on screen is refused by start_load
    start_load(request);
  }
  void show() { show_on_screen(); }

  AdEvent<> on_started;
  AdEvent<const std::string&, double> on_rewarded;  // reward type and amount
};

}  // namespace pkg
