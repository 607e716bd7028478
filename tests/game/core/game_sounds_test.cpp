/*
 * Holds the sound catalogue to its promises: known names, stated durations, sensible loudness,
 * clean loop seams and silent endings. The tests synthesize each entry and measure its samples,
 * and the last one compares them with the WAV files on disk. That comparison depends on synthesis
 * giving identical samples on every call, which has a test of its own.
 */
#include "game/core/game_sounds.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>

#include "engine/audio/synth.h"
#include "engine/audio/wav.h"

namespace game {
namespace {

// Loudness as a fraction of full scale: a clip of constant 16384 gives 0.5. An empty clip gives 0
// instead of dividing by zero.
double rms(const engine::PcmClip& clip) {
  double sum = 0.0;
  for (std::int16_t s : clip.samples) sum += static_cast<double>(s) * s;
  return clip.samples.empty() ? 0.0 : std::sqrt(sum / static_cast<double>(clip.samples.size())) / 32768.0;
}

int peak(const engine::PcmClip& clip) {
  int p = 0;
  // Widened to int first, so -32768 becomes 32768, a value 16 bits cannot hold.
  for (std::int16_t s : clip.samples) p = std::max(p, std::abs(static_cast<int>(s)));
  return p;
}

TEST(GameSounds, CatalogueHoldsTheClipsTheGameLooksUpByName) {
  for (const char* name : {"engine_hum", "typing", "parking_chime", "coins", "crash", "ambience", "menu_music",
                           "gameplay_music", "button_click", "gate_motor", "level_won", "level_lost", "parking_fill", "countdown_tick",
                           "shopper_hit"}) {
    const auto& cat = sound_catalogue();
    EXPECT_TRUE(std::any_of(cat.begin(), cat.end(), [&](const GameSound& s) { return s.name == name; })) << name;
  }
  // An unknown name yields an empty clip.
  EXPECT_TRUE(synthesize_sound("no_such_sound").samples.empty());
}

TEST(GameSounds, EveryClipHasItsDurationIsAudibleAndDoesNotClip) {
  for (const GameSound& sound : sound_catalogue()) {
    SCOPED_TRACE(sound.name);
    const engine::PcmClip clip = synthesize_sound(sound.name);
    EXPECT_EQ(clip.sample_rate, engine::kSynthSampleRate);
    EXPECT_EQ(clip.channels, 1);
    // The length may be off by one sample period at most, which leaves room for rounding.
    EXPECT_NEAR(clip.duration_seconds(), sound.duration, 1.0 / engine::kSynthSampleRate);
    EXPECT_GT(rms(clip), 0.02);
    EXPECT_LT(peak(clip), 32767);
    EXPECT_GT(peak(clip), 32767 / 3);
  }
}

TEST(GameSounds, LoopsJoinWithoutAClickAndOneShotsEndSilent) {
  for (const GameSound& sound : sound_catalogue()) {
    SCOPED_TRACE(sound.name);
    const engine::PcmClip clip = synthesize_sound(sound.name);
    const int first = clip.samples.front();
    const int last = clip.samples.back();
    if (sound.loop) {
      // The jump across the seam is no larger than a typical step inside the clip.
      double mean_step = 0.0;
      for (std::size_t i = 1; i < clip.samples.size(); ++i)
        mean_step += std::abs(clip.samples[i] - clip.samples[i - 1]);
      mean_step /= static_cast<double>(clip.samples.size() - 1);
      // With a mean step of 100 the seam may jump by 464; the constant 64 keeps the limit workable
      // for very quiet clips.
      EXPECT_LE(std::abs(first - last), 4.0 * mean_step + 64.0);
    } else {
      // For a peak of 20000 the last sample may be at most 400 from zero.
      EXPECT_LE(std::abs(last), peak(clip) / 50);
    }
  }
}

TEST(GameSounds, OutputIsTheSameEveryTime) {
  for (const GameSound& sound : sound_catalogue())
    EXPECT_EQ(synthesize_sound(sound.name).samples, synthesize_sound(sound.name).samples) << sound.name;
}

TEST(GameSounds, BuildStepWroteEveryClipAsAValidWavFile) {
  for (const GameSound& sound : sound_catalogue()) {
    const std::string path = std::string(MALLCART_SOUND_DIR) + "/" + sound.name + ".wav";
    const engine::Result<engine::PcmClip> wav = engine::read_wav_file(path);
    // Stops here on a failed read, since the next line uses the clip inside the result.
    ASSERT_TRUE(wav.ok()) << wav.error().text();
    EXPECT_EQ(wav->samples, synthesize_sound(sound.name).samples) << path;
  }
}

}  // namespace
}  // namespace game
