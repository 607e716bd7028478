#pragma once
// Building blocks for sounds made from numbers: a deterministic noise source, a low-pass filter, notes with
// an envelope, loop folding and conversion to 16-bit PCM. What a game makes with them (its clips and their
// names) lives with the game.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

#include "engine/audio/wav.h"

namespace engine {

inline constexpr int kSynthSampleRate = 22050;  // Hz, mono

// Samples in -1..1 (sums may exceed it; to_pcm() scales to a peak).
using SynthBuffer = std::vector<double>;

// xorshift32: the same sequence on every platform, unlike the standard distributions.
class SynthNoise {
 public:
  explicit SynthNoise(std::uint32_t seed) : state_(seed ? seed : 0x9e3779b9u) {}
  double next();  // uniform in [-1, 1)

 private:
  std::uint32_t state_;
};

// One-pole low-pass; `cutoff` in Hz.
class SynthLowPass {
 public:
  explicit SynthLowPass(double cutoff);
  double operator()(double x) { return y_ += a_ * (x - y_); }

 private:
  double a_;
  double y_ = 0.0;
};

inline constexpr double kSynthPi = 3.14159265358979323846;

// A silent buffer `seconds` long.
SynthBuffer synth_buffer(double seconds);
// Seconds from the start of sample `i`.
inline double synth_time(std::size_t i) { return static_cast<double>(i) / kSynthSampleRate; }
// Equal-tempered pitch, in Hz, `semitones` from A4 (440 Hz).
double note_hz(int semitones_from_a4);

// Waves over a phase in cycles (1 = one period).
double square_wave(double phase, double duty);
double triangle_wave(double phase);

// Adds a note at `start` lasting `length` seconds: 5 ms attack, exponential decay (`decay` per second), a
// 10 ms release that ends exactly at start + length (so notes inside a loop never spill across the seam).
void add_note(SynthBuffer& b, double start, double length, double hz, double amp, double decay,
              const std::function<double(double)>& wave);
// Blends the last `fade` seconds of `b` into its start and drops them, so the clip repeats seamlessly.
void fold_loop(SynthBuffer& b, double fade);
// Linear fades over the first `fade_in` and the last `fade_out` seconds (0: none).
void fade_edges(SynthBuffer& b, double fade_in, double fade_out);
// Scales `b` so its loudest sample reaches `peak` (1 = full scale) and rounds to 16-bit mono PCM.
PcmClip to_pcm(const SynthBuffer& b, double peak);

}  // namespace engine
