/*
 * Checks the building blocks that synthesize sounds: seeded noise, notes mixed into a buffer,
 * conversion to 16-bit samples, loop folding and the basic waves. Expected values are worked out
 * by hand, so a change in rate, tuning or wave shape shows up here.
 */
#include "engine/audio/synth.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace engine {
namespace {

TEST(Synth, NoiseIsTheSameSequenceEveryTimeAndStaysInRange) {
  SynthNoise a(42), b(42), c(43);
  bool differs = false;
  for (int i = 0; i < 1000; ++i) {
    const double x = a.next();
    EXPECT_EQ(x, b.next());
    differs |= x != c.next();
    EXPECT_GE(x, -1.0);
    EXPECT_LT(x, 1.0);
  }
  EXPECT_TRUE(differs) << "another seed, another sequence";
}

TEST(Synth, ANoteEndsSilentInsideItsLengthAndPcmReachesThePeakAsked) {
  SynthBuffer b = synth_buffer(0.5);
  ASSERT_EQ(b.size(), static_cast<std::size_t>(kSynthSampleRate / 2));
  // The note starts at 0.1 s and lasts 0.2 s, so it must be over by 0.3 s. The wave function gets
  // its phase in cycles, hence the factor of 2 pi.
  add_note(b, 0.1, 0.2, note_hz(0), 1.0, 3.0, [](double p) { return std::sin(2.0 * kSynthPi * p); });
  const auto at = [](double seconds) { return static_cast<std::size_t>(seconds * kSynthSampleRate); };
  for (std::size_t i = 0; i < at(0.1); ++i) ASSERT_EQ(b[i], 0.0) << "nothing before the note starts";
  for (std::size_t i = at(0.3); i < b.size(); ++i) ASSERT_EQ(b[i], 0.0) << "nothing after it ends";
  const PcmClip clip = to_pcm(b, 0.5);
  int peak = 0;
  for (std::int16_t s : clip.samples) peak = std::max(peak, std::abs(int(s)));
  EXPECT_NEAR(peak, 32767 / 2, 2);
  EXPECT_EQ(clip.sample_rate, kSynthSampleRate);
  // An all-zero buffer has no peak to scale up from, so it must come out as zeros: 0.1 s at 22050
  // Hz is 2205 samples.
  EXPECT_TRUE(to_pcm(synth_buffer(0.1), 1.0).samples == std::vector<std::int16_t>(2205, 0)) << "silence stays silent";
}

TEST(Synth, AFoldedLoopJoinsItsEndToItsStart) {
  // A ramp has its biggest jump at the seam; folded, the end leads back into the start.
  SynthBuffer b = synth_buffer(1.25);
  for (std::size_t i = 0; i < b.size(); ++i) b[i] = synth_time(i);
  fold_loop(b, 0.25);
  ASSERT_EQ(b.size(), static_cast<std::size_t>(kSynthSampleRate));
  EXPECT_NEAR(b.front(), 1.0, 1e-3) << "the start takes over from the dropped tail";
  EXPECT_NEAR(b.back(), 1.0, 1e-3);
}

TEST(Synth, NotesAreEqualTempered) {
  EXPECT_DOUBLE_EQ(note_hz(0), 440.0);
  EXPECT_NEAR(note_hz(12), 880.0, 1e-9);
  EXPECT_NEAR(note_hz(-9), 261.63, 0.01);
  EXPECT_EQ(square_wave(0.2, 0.25), 1.0);
  // Phase 1.3 wraps to 0.3, past the high part that ends at 0.25.
  EXPECT_EQ(square_wave(1.3, 0.25), -1.0);
  EXPECT_DOUBLE_EQ(triangle_wave(0.25), 0.0);
  EXPECT_DOUBLE_EQ(triangle_wave(0.5), 1.0);
}

}  // namespace
}  // namespace engine
