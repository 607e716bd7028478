#include "engine/audio/sdl_audio_backend.h"

#include <gtest/gtest.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <iterator>

#include "engine/audio/synth.h"
#include "engine/audio/wav.h"
#include "tests/support/scratch_dir.h"

namespace engine {
namespace {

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
  ASSERT_EQ(write_wav_file(path, synthesize("engine_hum")), "");
  ASSERT_EQ(backend->load_clip("engine_hum", path), "");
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
  const std::string error = backend->load_clip("bad", bad);
  EXPECT_NE(error.find(bad + ": byte 0: not a RIFF/WAVE file"), std::string::npos) << error;
  EXPECT_FALSE(backend->has_clip("bad"));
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
