#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace pkg {

// How the local sandbox network behaves. All times are real seconds.
struct SandboxSettings {
  double fill = 1.0;             // chance that a load is filled [0, 1]
  double latency_seconds = 0.5;  // from load() to its loaded/failed event [>= 0]
  std::uint64_t seed = 1;        // fill decisions are drawn from this seed, so runs repeat exactly
  // A shown full-screen advert closes itself after this long; empty = only the close button closes it
  // (desktop). Headless runs set it so no advert stays up for ever.
  std::optional<double> auto_close_seconds;
  // What a headless run uses when auto_close_seconds is empty.
  double headless_auto_close_seconds = 2.0;
  // A rewarded video pays its reward when closed after at least this long on screen.
  double reward_after_seconds = 0.0;
};

// Empty when the settings are usable, else one line naming the bad setting.
std::string validate(const SandboxSettings& settings);

}  // namespace pkg
