/*
 * Checks the settings one by one and returns the message for the first that is out of range, or an
 * empty string.
 */
#include "packages/adnet/sandbox_settings.h"

#include <cmath>

namespace pkg {

std::string validate(const SandboxSettings& s) {
  // Written as a negated range so that NaN, which fails both comparisons, is rejected too.
  if (!(s.fill >= 0.0 && s.fill <= 1.0)) return "fill must be between 0 and 1";
  if (!(s.latency_seconds >= 0.0) || !std::isfinite(s.latency_seconds))
    return "latency must be 0 or more seconds";
  if (s.auto_close_seconds && !(*s.auto_close_seconds >= 0.0 && std::isfinite(*s.auto_close_seconds)))
    return "auto-close time must be 0 or more seconds";
  if (!(s.headless_auto_close_seconds >= 0.0) || !std::isfinite(s.headless_auto_close_seconds))
    return "headless auto-close time must be 0 or more seconds";
  if (!(s.reward_after_seconds >= 0.0) || !std::isfinite(s.reward_after_seconds))
    return "reward time must be 0 or more seconds";
  return {};
}

}  // namespace pkg
