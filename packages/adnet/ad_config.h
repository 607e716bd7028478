#pragma once

#include <filesystem>
#include <optional>
#include <string>

#include "engine/base/error.h"
#include "packages/adnet/sandbox_settings.h"

namespace pkg {

// Unit ids the sandbox network publishes for test mode: they always exist and never belong to an account.
inline constexpr const char* kSandboxTestInterstitialUnit = "sandbox-test-interstitial";
inline constexpr const char* kSandboxTestBannerUnit = "sandbox-test-banner";
inline constexpr const char* kSandboxTestRewardedVideoUnit = "sandbox-test-rewarded-video";
inline constexpr const char* kSandboxSampleAppId = "sandbox-sample-app";

// Advertising identifiers of the game and the sandbox network's defaults (assets/config/ads.json).
struct AdConfig {
  std::string app_id = kSandboxSampleAppId;
  std::string interstitial_ids[3];
  std::string banner_id;
  std::string rewarded_video_id = kSandboxTestRewardedVideoUnit;
  std::string test_interstitial_id = kSandboxTestInterstitialUnit;
  std::string test_banner_id = kSandboxTestBannerUnit;
  SandboxSettings sandbox;
};

// The configuration, or the first thing wrong with it (the file, the JSON pointer of the value, what is
// wrong).
using AdConfigResult = engine::Result<AdConfig>;

AdConfigResult load_ad_config(const std::filesystem::path& file);
// Same validation for text already in memory; `source` names it in errors.
AdConfigResult parse_ad_config(const std::string& text, const std::string& source);

}  // namespace pkg
