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
  // "frames 600 median 9.81 ms p99 14.20 ms max 20.03 ms"
  std::string summary() const;

 private:
  std::vector<double> samples_;
};

}  // namespace app
