#pragma once
#include <cmath>
#include <cstdint>

namespace engine {

// The game clock, advanced by World::tick. Game time is scaled by time_scale; real time is not.
//
// Time is counted in whole ticks, never as a running sum of seconds: 60 frames of 1/60 s summed as doubles
// fall just short of 1.0, so every wait that ends on a whole second would take one frame more. A tick is
// 1/kTicksPerSecond s, and kTicksPerSecond is divisible by every usual frame rate (10, 24, 25, 30, 48, 50, 60,
// 64, 72, 75, 90, 100, 120, 144, 160, 240, ...) and by the physics rate, so such frames are a whole number of
// ticks and their sums are exact. Any other frame time is rounded to the nearest tick (about 0.1 ns).
struct Clock {
  static constexpr std::int64_t kTicksPerSecond = 9'313'920'000;  // 2^10 * 3^3 * 5^4 * 7^2 * 11
  static constexpr double kPhysicsStep = 0.02;       // seconds of game time per physics step
  static constexpr double kMaxFrameDelta = 1.0 / 3;  // game time caught up in one frame, at most
  static constexpr std::int64_t kPhysicsStepTicks = kTicksPerSecond / 50;
  static constexpr std::int64_t kMaxFrameDeltaTicks = kTicksPerSecond / 3;

  // Nearest tick; negative and NaN spans read 0, spans beyond a year (and infinity) read a year, which keeps
  // every sum of them far inside the 64-bit range (about 31 years of ticks).
  static std::int64_t to_ticks(double seconds) {
    if (!(seconds > 0.0)) return 0;
    constexpr double kMaxSeconds = 365.0 * 24 * 3600;
    return std::llround(std::fmin(seconds, kMaxSeconds) * static_cast<double>(kTicksPerSecond));
  }
  static double to_seconds(std::int64_t ticks) {
    return static_cast<double>(ticks) / static_cast<double>(kTicksPerSecond);
  }

  double delta = 0.0;           // game seconds of this frame (scaled, capped)
  double real_delta = 0.0;      // real seconds of this frame
  double time = 0.0;            // game seconds since start
  double real_time = 0.0;       // real seconds since start
  double physics_time = 0.0;    // game seconds of the last physics step
  double time_scale = 1.0;
  std::uint64_t frame = 0;      // frames completed before this one; the first tick is frame 1
  bool in_physics_step = false;
  // The same spans in ticks; the seconds above are read from these.
  std::int64_t delta_ticks = 0;
  std::int64_t real_delta_ticks = 0;
  std::int64_t ticks = 0;
  std::int64_t real_ticks = 0;
  std::int64_t physics_ticks = 0;
  double physics_step_seconds() const { return kPhysicsStep; }
};

}  // namespace engine
