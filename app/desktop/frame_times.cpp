/*
 * Reduces the recorded frame durations to the figures of one summary line in milliseconds; the
 * samples themselves keep recording order, which max_after() needs.
 */
#include "app/desktop/frame_times.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace app {

double FrameTimes::percentile(double p) const {
  if (samples_.empty()) return 0.0;
  std::vector<double> sorted = samples_;
  std::sort(sorted.begin(), sorted.end());
  // Five samples at p = 0.5 give rank 3, so index 2, the middle one.
  const double rank = std::ceil(std::clamp(p, 0.0, 1.0) * double(sorted.size()));
  const std::size_t index = rank < 1.0 ? 0 : std::size_t(rank) - 1;
  return sorted[std::min(index, sorted.size() - 1)];
}

double FrameTimes::max_after(double seconds) const {
  double start = 0.0, longest = 0.0;
  for (double s : samples_) {
    // Tested before adding, so a 1.2 s first frame starts at 0 and is skipped.
    if (start >= seconds) longest = std::max(longest, s);
    start += s;
  }
  return longest;
}

std::string FrameTimes::summary() const {
  char line[160];
  std::snprintf(line, sizeof line, "frames %zu median %.2f ms p99 %.2f ms max %.2f ms, %.2f ms after 1 s",
                count(), percentile(0.5) * 1e3, percentile(0.99) * 1e3, percentile(1.0) * 1e3,
                max_after(1.0) * 1e3);
  return line;
}

}  // namespace app
