#pragma once
#include <cstdint>

namespace engine {

// The game clock, advanced by World::tick. Game time is scaled by time_scale; real time is not.
struct Clock {
  static constexpr double kPhysicsStep = 0.02;       // seconds of game time per physics step
  static constexpr double kMaxFrameDelta = 1.0 / 3;  // game time caught up in one frame, at most

  double delta = 0.0;           // game seconds of this frame (scaled, capped)
  double real_delta = 0.0;      // real seconds of this frame
  double time = 0.0;            // game seconds since start
  double real_time = 0.0;       // real seconds since start
  double physics_time = 0.0;    // game seconds of the last physics step
  double time_scale = 1.0;
  std::uint64_t frame = 0;      // frames completed before this one; the first tick is frame 1
  bool in_physics_step = false;
  double physics_step_seconds() const { return kPhysicsStep; }
};

}  // namespace engine
