/*
 * Builds sounds from arithmetic: add_note() mixes notes into a silent buffer, fold_loop() or
 * fade_edges() treats its ends, and to_pcm() converts it to 16-bit mono. Samples stay unbounded
 * doubles until then, so overlapping notes may sum past 1.
 */
#include "engine/audio/synth.h"

#include <algorithm>
#include <cmath>

namespace engine {

// A zero state would stay zero and give -1 forever, so the state must start nonzero.
double SynthNoise::next() {
  state_ ^= state_ << 13;
  state_ ^= state_ >> 17;
  state_ ^= state_ << 5;
  return static_cast<double>(state_) / 2147483648.0 - 1.0;
}

SynthLowPass::SynthLowPass(double cutoff) : a_(1.0 - std::exp(-2.0 * kSynthPi * cutoff / kSynthSampleRate)) {}

SynthBuffer synth_buffer(double seconds) {
  return SynthBuffer(static_cast<std::size_t>(std::lround(seconds * kSynthSampleRate)), 0.0);
}

double note_hz(int semitones_from_a4) { return 440.0 * std::pow(2.0, semitones_from_a4 / 12.0); }

double square_wave(double phase, double duty) { return std::fmod(phase, 1.0) < duty ? 1.0 : -1.0; }

// Phase counts cycles: 0 gives -1, 0.25 gives 0, 0.5 gives 1 and 0.75 gives 0 again.
double triangle_wave(double phase) {
  const double p = std::fmod(phase, 1.0);
  return p < 0.5 ? 4.0 * p - 1.0 : 3.0 - 4.0 * p;
}

void add_note(SynthBuffer& b, double start, double length, double hz, double amp, double decay,
              const std::function<double(double)>& wave) {
  const auto first = static_cast<std::size_t>(std::lround(start * kSynthSampleRate));
  const auto count = static_cast<std::size_t>(std::lround(length * kSynthSampleRate));
  for (std::size_t k = 0; k < count && first + k < b.size(); ++k) {
    const double t = synth_time(k);
    // The 5 ms rise here and the 10 ms fall below keep the note from starting or ending in a jump,
    // which would click.
    double env = std::min(1.0, t / 0.005) * std::exp(-t * decay);
    env *= std::min(1.0, (length - t) / 0.010);
    b[first + k] += amp * env * wave(hz * t);
  }
}

// Crossfades the tail into the head, then cuts the tail off. With 10 samples and n = 4, keep is 6:
// b[0] becomes the old b[6], which naturally follows the new last sample b[5], so the loop point
// has no jump.
void fold_loop(SynthBuffer& b, double fade) {
  const auto n = std::min(b.size(), static_cast<std::size_t>(std::lround(fade * kSynthSampleRate)));
  const std::size_t keep = b.size() - n;
  for (std::size_t k = 0; k < n; ++k) {
    const double w = static_cast<double>(k) / static_cast<double>(n);
    b[k] = b[k] * w + b[keep + k] * (1.0 - w);
  }
  b.resize(keep);
}

void fade_edges(SynthBuffer& b, double fade_in, double fade_out) {
  const double n = static_cast<double>(b.size());
  for (std::size_t i = 0; i < b.size(); ++i) {
    const double t = synth_time(i);
    const double rest = (n - 1.0 - static_cast<double>(i)) / kSynthSampleRate;
    b[i] *= std::min({1.0, fade_in > 0 ? t / fade_in : 1.0, fade_out > 0 ? rest / fade_out : 1.0});
  }
}

PcmClip to_pcm(const SynthBuffer& b, double peak) {
  double max_abs = 0.0;
  for (double v : b) max_abs = std::max(max_abs, std::abs(v));
  // A silent buffer gets scale 0, avoiding a division by zero. A maximum of 0.5 with peak 0.8
  // gives 1.6.
  const double scale = max_abs > 0.0 ? peak / max_abs : 0.0;
  PcmClip clip;
  clip.sample_rate = kSynthSampleRate;
  clip.channels = 1;
  clip.samples.reserve(b.size());
  for (double v : b)
    clip.samples.push_back(static_cast<std::int16_t>(std::lround(std::clamp(v * scale, -1.0, 1.0) * 32767.0)));
  return clip;
}

}  // namespace engine
