/*
 * Checks a backend that makes no sound but records what it was asked to do, and the loader that
 * fills a backend from a directory. Most of the tests name clips and their lengths with add_clip,
 * take a voice id from play, move time on with update and then read the events, the play counts
 * and the voice's state. The last one writes real files to a scratch directory, since the loader
 * works from file names and contents.
 */
#include "engine/audio/silent_audio_backend.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "engine/audio/sound_library.h"
#include "engine/audio/wav.h"
#include "tests/support/scratch_dir.h"

namespace engine {
namespace {

using Kind = SilentAudioBackend::EventKind;

TEST(SilentAudioBackend, RecordsPlayGainAndStopInOrder) {
  SilentAudioBackend audio;
  audio.add_clip("typing", 0.03);
  EXPECT_EQ(audio.play("missing", 1.0f, false), 0u);

  const VoiceId v = audio.play("typing", 1.7f, true);
  ASSERT_NE(v, 0u);
  EXPECT_TRUE(audio.is_playing(v));
  audio.set_gain(v, 0.25f);
  audio.set_gain(v, 0.25f);  // no change, no event
  audio.set_gain(v, -3.0f);
  audio.stop(v);
  EXPECT_FALSE(audio.is_playing(v));
  audio.stop(v);  // already stopped: nothing recorded

  const auto& e = audio.events();
  // Seven calls leave four events: the unknown clip, the repeated gain and the second stop record
  // nothing.
  ASSERT_EQ(e.size(), 4u);
  EXPECT_EQ(e[0].kind, Kind::Play);
  EXPECT_EQ(e[0].clip, "typing");
  EXPECT_FLOAT_EQ(e[0].gain, 1.0f);  // clamped
  EXPECT_TRUE(e[0].loop);
  EXPECT_EQ(e[1].kind, Kind::Gain);
  EXPECT_FLOAT_EQ(e[1].gain, 0.25f);
  EXPECT_FLOAT_EQ(e[2].gain, 0.0f);
  EXPECT_EQ(e[3].kind, Kind::Stop);
  EXPECT_EQ(audio.play_count("typing"), 1);
}

// A long session plays a click per typed letter: the history stays bounded, the counts stay exact.
TEST(SilentAudioBackend, KeepsTheLatestEventsAndCountsEveryPlay) {
  SilentAudioBackend audio;
  audio.add_clip("click", 0.01);
  audio.add_clip("chime", 0.5);
  const std::size_t plays = SilentAudioBackend::kEventHistory + 10;
  VoiceId first_kept = 0;
  for (std::size_t i = 0; i < plays; ++i) {
    const VoiceId v = audio.play("click", 1.0f, false);
    // With H as the history size, the loop plays H + 10 clicks and the history keeps the last H,
    // those from i = 10 on. The chime then drops that one, so the click of i = 11 is in front, and
    // its id is one higher because ids are handed out in sequence.
    if (i == 10) first_kept = v;
  }
  audio.play("chime", 1.0f, false);
  ASSERT_EQ(audio.events().size(), SilentAudioBackend::kEventHistory);
  EXPECT_EQ(audio.events().front().voice, first_kept + 1);  // the chime pushed one more out
  EXPECT_EQ(audio.events().back().clip, "chime");
  EXPECT_EQ(audio.play_count("click"), static_cast<int>(plays));
  EXPECT_EQ(audio.play_count("chime"), 1);
  audio.clear_events();
  EXPECT_TRUE(audio.events().empty());
  EXPECT_EQ(audio.play_count("click"), 0);
}

TEST(SilentAudioBackend, OneShotsEndWithTheirClipAndLoopsGoOn) {
  SilentAudioBackend audio;
  audio.add_clip("chime", 0.5);
  const VoiceId once = audio.play("chime", 1.0f, false);
  const VoiceId loop = audio.play("chime", 1.0f, true);
  audio.update(0.3);
  EXPECT_TRUE(audio.is_playing(once));
  // The two steps add up to 0.6 s, past the 0.5 s of the clip.
  audio.update(0.3);
  EXPECT_FALSE(audio.is_playing(once));
  EXPECT_TRUE(audio.is_playing(loop));
  audio.update(10.0);
  EXPECT_TRUE(audio.is_playing(loop));
  // Ids are not reused, so a stale id never reaches a newer voice.
  const VoiceId next = audio.play("chime", 1.0f, false);
  EXPECT_NE(next, once);
  EXPECT_NE(next, loop);
}

TEST(SoundLibrary, LoadsEveryWavByStemAndNamesTheFilesThatFail) {
  const testsupport::ScratchDir scratch("sound-library");
  ASSERT_FALSE(scratch.path().empty());
  const auto& dir = scratch.path();
  PcmClip clip;
  clip.sample_rate = 1000;
  // 250 samples in one channel at 1000 Hz last 0.25 s, the duration expected below.
  clip.samples.assign(250, 100);
  ASSERT_TRUE(write_wav_file((dir / "beep.wav").string(), clip).ok());
  std::ofstream((dir / "broken.wav").string()) << "not a wav";
  std::ofstream((dir / "notes.txt").string()) << "ignored";

  SilentAudioBackend audio;
  const std::vector<Error> errors = load_sound_directory(audio, dir.string());
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_EQ(errors[0].file, (dir / "broken.wav").string()) << errors[0].text();
  EXPECT_TRUE(audio.has_clip("beep"));
  EXPECT_FALSE(audio.has_clip("broken"));
  EXPECT_FALSE(audio.has_clip("notes"));
  EXPECT_DOUBLE_EQ(audio.clip_duration("beep"), 0.25);

  // A directory that cannot be read is reported as one error naming the directory itself, in the
  // same list that carries the errors of single files.
  const auto missing = load_sound_directory(audio, (dir / "nope").string());
  ASSERT_EQ(missing.size(), 1u);
  EXPECT_EQ(missing[0].file, (dir / "nope").string());
  EXPECT_NE(missing[0].message.find("cannot read sound directory"), std::string::npos) << missing[0].text();
}

}  // namespace
}  // namespace engine
