#pragma once

#include "packages/adnet/ad_object.h"

namespace pkg {

enum class BannerPosition { Top, Bottom };

// Banner size in density-independent pixels.
struct BannerSize {
  int width = 320;
  int height = 50;

  static BannerSize standard() { return {}; }
  bool operator==(const BannerSize&) const = default;
};

// A banner strip: it appears at its position as soon as it has loaded and stays until destroyed.
class BannerView : public AdObject {
 public:
  BannerView(const std::shared_ptr<detail::NetworkCore>& core, std::string unit_id, BannerSize size,
             BannerPosition position)
      : AdObject(core, AdKind::Banner, std::move(unit_id)), size_(size), position_(position) {}

  void load(const AdRequest& request) { start_load(request); }
  BannerSize size() const { return size_; }
  BannerPosition position() const { return position_; }

 private:
  BannerSize size_;
  BannerPosition position_;
};

}  // namespace pkg
