#pragma once

#include "packages/adnet/ad_object.h"

namespace pkg {

// A full-screen advert that can be shown once per load.
class InterstitialAd : public AdObject {
 public:
  InterstitialAd(const std::shared_ptr<detail::NetworkCore>& core, std::string unit_id)
      : AdObject(core, AdKind::Interstitial, std::move(unit_id)) {}

  void load(const AdRequest& request) { start_load(request); }
  void show() { show_on_screen(); }
};

}  // namespace pkg
