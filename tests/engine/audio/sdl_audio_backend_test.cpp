#include "engine/audio/sdl_audio_backend.h"

#include <gtest/gtest.h>
#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <thread>

#include "engine/audio/synth.h"
#include "engine/audio/wav.h"
#include "tests/support/scratch_dir.h"

namespace engine {
namespace {

// A looping sine, whole cycles in `seconds`.
PcmClip tone(double hz, double seconds) {
  SynthBuffer b = synth_buffer(seconds);
  for (std::size_t i = 0; i < b.size(); ++i) b[i] = std::sin(2.0 * kSynthPi * hz * synth_time(i));
  return to_pcm(b, 0.8);
}

// SDL's dummy driver mixes without a device, so the real backend runs anywhere.
TEST(SdlAudioBackend, PlaysStopsAndReportsClipsOnTheDummyDevice) {
  setenv("SDL_AUDIODRIVER", "dummy", 1);
  std::vector<std::string> log;
  auto backend = make_sdl_audio_backend([&](const std::string& line) { log.push_back(line); });
  ASSERT_EQ(backend->backend_name(), "sdl_mixer") << (log.empty() ? "" : log[0]);
  EXPECT_TRUE(log.empty());

  const testsupport::ScratchDir scratch("sdl-audio");
  ASSERT_FALSE(scratch.path().empty());
  const std::string dir = scratch.path().string();
  const std::string path = dir + "/sdl_hum.wav";
  ASSERT_TRUE(write_wav_file(path, tone(55.0, 2.0)).ok());
  ASSERT_TRUE(backend->load_clip("engine_hum", path).ok());
  EXPECT_NEAR(backend->clip_duration("engine_hum"), 2.0, 0.01);

  const VoiceId v = backend->play("engine_hum", 0.5f, true);
  ASSERT_NE(v, 0u);
  EXPECT_TRUE(backend->is_playing(v));
  backend->set_gain(v, 0.1f);
  backend->stop(v);
  EXPECT_FALSE(backend->is_playing(v));
  EXPECT_EQ(backend->play("missing", 1.0f, false), 0u);

  const std::string bad = dir + "/sdl_bad.wav";
  std::ofstream(bad) << "garbage";
  const Status loaded = backend->load_clip("bad", bad);
  ASSERT_FALSE(loaded.ok());
  EXPECT_EQ(loaded.error().text(), bad + ": byte 0: not a RIFF/WAVE file");
  EXPECT_FALSE(backend->has_clip("bad"));
}

// SDL's disk driver writes what the device would play to a file: a 440 Hz loop played at rate 1 and then 2
// comes out at 440 Hz and then an octave up, at the device's own sample rate.
TEST(SdlAudioBackend, APitchedVoiceSoundsAtItsRate) {
  const testsupport::ScratchDir scratch("sdl-pitch");
  ASSERT_FALSE(scratch.path().empty());
  const std::string raw = (scratch / "out.raw").string();
  setenv("SDL_AUDIODRIVER", "disk", 1);
  setenv("SDL_DISKAUDIOFILE", raw.c_str(), 1);
  {
    auto backend = make_sdl_audio_backend(nullptr);
    ASSERT_EQ(backend->backend_name(), "sdl_mixer") << "no disk audio driver";
    ASSERT_TRUE(write_wav_file((scratch / "a4.wav").string(), tone(440.0, 1.0)).ok());
    ASSERT_TRUE(backend->load_clip("a4", (scratch / "a4.wav").string()).ok());
    const VoiceId v = backend->play("a4", 1.0f, true);
    ASSERT_NE(v, 0u);
    std::this_thread::sleep_for(std::chrono::milliseconds(400));
    backend->set_pitch(v, 2.0f);
    std::this_thread::sleep_for(std::chrono::milliseconds(400));
    backend->stop(v);
    backend->update(0.0);
  }
  unsetenv("SDL_DISKAUDIOFILE");
  std::ifstream in(raw, std::ios::binary);
  std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::vector<std::int16_t> left;  // 16-bit stereo at 22050 Hz, as the backend opens the device
  for (std::size_t i = 0; i + 3 < bytes.size(); i += 4) {
    std::int16_t s;
    std::memcpy(&s, &bytes[i], sizeof s);
    left.push_back(s);
  }
  std::size_t first = 0, last = left.size();
  while (first < last && std::abs(left[first]) < 500) ++first;
  while (last > first && std::abs(left[last - 1]) < 500) --last;
  ASSERT_GT(last - first, 22050u / 2) << "the loop was heard for most of its 0.8 s";
  // Frequency from rising zero crossings in a window of the sound.
  auto hz = [&](double from, double to) {
    const std::size_t a = first + static_cast<std::size_t>(from * static_cast<double>(last - first));
    const std::size_t b = first + static_cast<std::size_t>(to * static_cast<double>(last - first));
    int rising = 0;
    for (std::size_t i = a + 1; i < b; ++i) rising += left[i - 1] < 0 && left[i] >= 0;
    return rising * 22050.0 / static_cast<double>(b - a);
  };
  EXPECT_NEAR(hz(0.05, 0.35), 440.0, 15.0);
  EXPECT_NEAR(hz(0.65, 0.95), 880.0, 30.0);
}

TEST(SdlAudioBackend, FallsBackToSilentWithOneLogLineWhenNoDeviceOpens) {
  setenv("SDL_AUDIODRIVER", "no_such_driver", 1);
  std::vector<std::string> log;
  auto backend = make_sdl_audio_backend([&](const std::string& line) { log.push_back(line); });
  EXPECT_EQ(backend->backend_name(), "silent");
  ASSERT_EQ(log.size(), 1u);
  EXPECT_NE(log[0].find("playing silently"), std::string::npos) << log[0];
}

// A machine whose sound library finds no card (here: an empty ALSA configuration) gets the game's one line,
// and the library prints nothing of its own on stderr.
TEST(SdlAudioBackend, TheSoundLibrarysOwnErrorLinesStayOffStderr) {
  const testsupport::ScratchDir dir("sdl-no-card");
  ASSERT_FALSE(dir.path().empty());
  std::ofstream(dir / "asound.conf") << "# no cards, no devices\n";
  setenv("SDL_AUDIODRIVER", "alsa", 1);
  setenv("ALSA_CONFIG_PATH", (dir / "asound.conf").c_str(), 1);
  std::vector<std::string> log;
  const int saved = dup(2);
  const int capture = ::open((dir / "stderr.txt").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  ASSERT_GE(capture, 0);
  dup2(capture, 2);
  auto backend = make_sdl_audio_backend([&](const std::string& line) { log.push_back(line); });
  dup2(saved, 2);
  close(saved);
  close(capture);
  unsetenv("ALSA_CONFIG_PATH");
  std::ifstream in(dir / "stderr.txt");
  const std::string printed((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_EQ(printed, "");
  EXPECT_EQ(backend->backend_name(), "silent");
  ASSERT_EQ(log.size(), 1u);
  EXPECT_NE(log[0].find("playing silently"), std::string::npos) << log[0];
}

}  // namespace
}  // namespace engine
