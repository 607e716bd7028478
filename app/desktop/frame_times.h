#pragma once
// Frame durations of a window run, for the --bench-frames figures.
#include <cstddef>
#include <string>
#include <vector>

namespace app {

class FrameTimes {
 public:
  void add(double seconds) { samples_.push_back(seconds); }
  std::size_t count() const { return samples_.size(); }
  // Nearest-rank percentile in seconds, p in 0..1 (0.5 = median); 0 with no samples.
  double percentile(double p) const;
  // The longest frame that started `seconds` or more after the first one began (frames run back to back);
  // 0 when none did. Loading the first frames may take long; a later stall is a hitch the player sees.
  double max_after(double seconds) const;
  // "frames 600 median 9.81 ms p99 14.20 ms max 120.03 ms, 20.03 ms after 1 s"
  std::string summary() const;

 private:
  std::vector<double> samples_;
};

}  // namespace app
