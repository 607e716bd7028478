/*
 * Drives SoundEmitter components in a World and checks what arrives at a recording backend. An
 * emitter's calls and fields pass through the AudioSystem installed in the world, which owns the
 * backend; some changes arrive at once, while values written straight to fields arrive at the next
 * world.tick. The gain of a voice combines the emitter's volume and mute, the listener's or
 * master's settings and, for spatial sources, the distance to the listener. One test installs no
 * AudioSystem, to show that emitters still count their plays without it.
 */
#include "engine/audio/sound_emitter.h"

#include <gtest/gtest.h>

#include "engine/audio/audio_system.h"
#include "engine/audio/register_audio_components.h"
#include "engine/audio/silent_audio_backend.h"
#include "engine/audio/sound_listener.h"
#include "engine/behaviour/registry.h"
#include "engine/scene/world.h"

namespace engine {
namespace {

using Kind = SilentAudioBackend::EventKind;

class AudioSourceTest : public ::testing::Test {
 protected:
  AudioSourceTest() {
    // The constructor runs anew for each test, so when several run in one process the same
    // components are registered with the global registry repeatedly.
    register_audio_components(ComponentRegistry::global());
    auto backend = std::make_unique<SilentAudioBackend>();
    // The raw pointer has to be taken before the move below hands the backend to the system; from
    // then on the system owns it and the tests only look through it.
    audio = backend.get();
    audio->add_clip("typing", 0.03);
    audio->add_clip("engine_hum", 2.0);
    audio->add_clip("level_won", 1.2);
    system = &AudioSystem::install(world, std::move(backend));
  }
  // Makes an object named after the clip, such as "src_typing", and returns its emitter, active
  // and with its fields set.
  SoundEmitter& source(const std::string& clip, bool autoplay = false, bool loop = false) {
    SceneObject& o = world.create_object("src_" + clip);
    // Autoplay is on by default, so an emitter added to an active object would play before its
    // clip and flags are set. Adding it while inactive puts the start off until set_active(true),
    // when the chosen values are in place.
    o.set_active(false);
    auto& s = o.add_component<SoundEmitter>();
    s.clip = clip;
    s.autoplay = autoplay;
    s.loop = loop;
    o.set_active(true);
    return s;
  }

  World world;
  SilentAudioBackend* audio = nullptr;
  AudioSystem* system = nullptr;
};

TEST_F(AudioSourceTest, PlayOnAwakeStartsOnActivationAndDeactivationStops) {
  SoundEmitter& hum = source("engine_hum", true, true);
  EXPECT_TRUE(hum.is_playing());
  ASSERT_EQ(audio->events().size(), 1u);
  EXPECT_TRUE(audio->events()[0].loop);
  hum.object().set_active(false);
  EXPECT_FALSE(hum.is_playing());
  EXPECT_EQ(audio->events().back().kind, Kind::Stop);
  hum.object().set_active(true);
  EXPECT_TRUE(hum.is_playing()) << "plays again on each activation";
  EXPECT_EQ(audio->play_count("engine_hum"), 2);
}

TEST_F(AudioSourceTest, PlayRestartsFromTheStartAndOneShotsEndOnRealTime) {
  SoundEmitter& typing = source("typing");
  EXPECT_FALSE(typing.is_playing());
  for (int i = 0; i < 3; ++i) typing.play();
  EXPECT_EQ(typing.play_count(), 3);
  EXPECT_EQ(audio->play_count("typing"), 3);
  EXPECT_EQ(audio->voices().size(), 1u) << "each play replaces the previous sound";
  world.set_time_scale(0.0);
  // The 0.05 s given here outlasts the clip's 0.03 s, though the time scale is 0.
  world.tick(0.05);  // paused game: sound still runs on real time
  EXPECT_FALSE(typing.is_playing());
}

TEST_F(AudioSourceTest, MuteAndVolumeReachTheBackendAtOnceAndFromFieldWritesNextFrame) {
  SoundEmitter& hum = source("engine_hum", false, true);
  hum.play();
  hum.set_volume(0.25f);
  EXPECT_FLOAT_EQ(audio->voices().begin()->second.gain, 0.25f);
  hum.set_mute(true);
  EXPECT_FLOAT_EQ(audio->voices().begin()->second.gain, 0.0f);
  EXPECT_TRUE(hum.is_playing()) << "muted sources keep playing";
  hum.set_mute(false);
  // An out-of-range volume is clamped in the field itself, not just in the gain sent on.
  hum.set_volume(7.0f);
  EXPECT_FLOAT_EQ(hum.volume, 1.0f);
  hum.volume = 0.5f;  // a behaviour writing the field directly
  world.tick(0.02);
  EXPECT_FLOAT_EQ(audio->voices().begin()->second.gain, 0.5f);
}

TEST_F(AudioSourceTest, PitchReachesTheBackendOnceEachChangeClampedAndAnewOnEachPlay) {
  SoundEmitter& hum = source("engine_hum", true, true);
  // Drops the Play event of the autoplay, so that whatever is recorded from here on comes from the
  // pitch.
  audio->clear_events();
  world.tick(0.02);
  EXPECT_TRUE(audio->events().empty()) << "rate 1 is the backend's own";
  hum.pitch = 1.5f;
  world.tick(0.02);
  world.tick(0.02);
  ASSERT_EQ(audio->events().size(), 1u) << "sent once, not every frame";
  EXPECT_EQ(audio->events()[0].kind, Kind::Pitch);
  EXPECT_FLOAT_EQ(audio->events()[0].pitch, 1.5f);
  // 9 is above the backend's limit, so the voice ends up at kMaxPitch.
  hum.pitch = 9.0f;
  world.tick(0.02);
  EXPECT_FLOAT_EQ(audio->voices().begin()->second.pitch, AudioBackend::kMaxPitch);
  hum.play();  // a new voice starts at the backend's rate 1: the emitter's rate goes with it
  EXPECT_FLOAT_EQ(audio->voices().begin()->second.pitch, AudioBackend::kMaxPitch);
}

TEST_F(AudioSourceTest, ListenerVolumeAndMuteScaleEverySource) {
  SoundEmitter& a = source("engine_hum", false, true);
  SoundEmitter& b = source("engine_hum", false, true);
  a.volume = 0.5f;
  a.play();
  b.play();
  SoundListener::set_volume(world, 0.5f);
  world.tick(0.02);
  // The expected order relies on the voices being listed by id, with a's first because it played
  // first: 0.5 * 0.5 = 0.25 for a, then 1 * 0.5 = 0.5 for b.
  std::vector<float> gains;
  for (auto& [id, v] : audio->voices()) gains.push_back(v.gain);
  EXPECT_EQ(gains, (std::vector<float>{0.25f, 0.5f}));
  SoundListener::set_mute(world, true);
  world.tick(0.02);
  for (auto& [id, v] : audio->voices()) EXPECT_FLOAT_EQ(v.gain, 0.0f);
  EXPECT_TRUE(SoundListener::muted(world));
}

TEST_F(AudioSourceTest, OneShotPlaysBesideTheMainSoundAndStopLeavesIt) {
  SoundEmitter& s = source("engine_hum", false, true);
  s.play();
  s.play_once("level_won");
  EXPECT_EQ(audio->voices().size(), 2u);
  // stop() ends only the main sound; the one-shot goes on until it runs out or, as at the end of
  // this test, the object is deactivated.
  s.stop();
  EXPECT_EQ(audio->voices().size(), 1u);
  EXPECT_EQ(audio->voices().begin()->second.clip, "level_won");
  s.set_mute(true);
  EXPECT_FLOAT_EQ(audio->voices().begin()->second.gain, 0.0f) << "mute silences one-shots too";
  s.object().set_active(false);
  EXPECT_TRUE(audio->voices().empty());
}

TEST_F(AudioSourceTest, SpatialSourcesFadeWithDistanceToTheListener) {
  SceneObject& ear = world.create_object("camera");
  ear.add_component<SoundListener>();
  SoundEmitter& s = source("engine_hum", false, true);
  s.spatial = 1.0f;
  s.full_distance = 2.0f;
  s.silent_distance = 12.0f;
  struct Row {
    float distance;
    float gain;
  };
  // Between the two distances the gain falls in a straight line: at 7 it is (12 - 7) / (12 - 2) =
  // 0.5. Nearer than 2 it stays at 1, and from 12 on it is 0.
  for (Row row : {Row{1.0f, 1.0f}, Row{7.0f, 0.5f}, Row{12.0f, 0.0f}, Row{50.0f, 0.0f}}) {
    s.object().set_position({row.distance, 0, 0});
    EXPECT_NEAR(s.effective_gain(), row.gain, 1e-5f) << row.distance;
  }
  // A spatial value between 0 and 1 mixes the plain gain with the faded one: 0.5 * 1 + 0.5 * 0.5 =
  // 0.75.
  s.spatial = 0.5f;
  s.object().set_position({7, 0, 0});
  EXPECT_NEAR(s.effective_gain(), 0.75f, 1e-5f);
}

TEST_F(AudioSourceTest, UnknownClipAndInactiveSourceAreLoggedAndNotPlaying) {
  SoundEmitter& s = source("nope");
  s.play();
  EXPECT_FALSE(s.is_playing());
  ASSERT_FALSE(world.log_lines().empty());
  EXPECT_EQ(world.log_lines().back(), "SoundEmitter: no clip \"nope\" for src_nope");

  SoundEmitter& idle = source("typing");
  idle.object().set_active(false);
  // Both ways of playing are refused on an inactive object, and a refused play does not count.
  idle.play();
  idle.play_once("typing");
  EXPECT_TRUE(audio->voices().empty());
  EXPECT_EQ(idle.play_count(), 0);
  EXPECT_EQ(world.log_lines().back(), "SoundEmitter: src_typing is inactive; nothing played");
}

TEST_F(AudioSourceTest, FindAudioSourcesGathersOnlyActiveOnes) {
  SoundEmitter& a = source("typing");
  SoundEmitter& b = source("typing");
  b.object().set_active(false);
  EXPECT_EQ(find_sound_emitters(world), (std::vector<SoundEmitter*>{&a}));
  // The system's own list includes the deactivated emitter, unlike find_sound_emitters. After a is
  // destroyed and a tick has run, only b is left in it.
  EXPECT_EQ(system->sources().size(), 2u);
  world.destroy(a.object());
  world.tick(0.02);
  EXPECT_EQ(system->sources().size(), 1u);
}

TEST(AudioSourceWithoutSystem, CountsPlaysSoBehaviourTestsNeedNoAudio) {
  register_audio_components(ComponentRegistry::global());
  World world;
  // The new object is already active, so autoplay counts a play before the clip is assigned.
  // play() and play_once() then bring the count to 3, yet nothing is playing because no system is
  // there to give out a voice.
  auto& s = world.create_object("o").add_component<SoundEmitter>();
  EXPECT_EQ(s.play_count(), 1) << "autoplay is on by default";
  s.clip = "typing";
  s.play();
  s.play_once("coins");
  EXPECT_EQ(s.play_count(), 3);
  EXPECT_FALSE(s.is_playing());
}

}  // namespace
}  // namespace engine

namespace engine {
namespace {

// The player's sound settings act through the master controls: every playing voice follows them at the
// frame's end, a looping one as well as one started after the change.
TEST_F(AudioSourceTest, MasterVolumeAndMuteReachEveryPlayingVoice) {
  auto gain_of = [this](const std::string& clip) {
    for (const auto& [id, voice] : audio->voices())
      if (voice.clip == clip) return voice.gain;
    // -1 stands for "no voice plays this clip", which keeps a missing voice apart from a muted one
    // at 0.
    return -1.0f;
  };
  SoundEmitter& hum = source("engine_hum", true, true);
  hum.volume = 0.5f;
  system->set_master_volume(0.4f);
  world.tick(1.0 / 60.0);
  EXPECT_FLOAT_EQ(gain_of("engine_hum"), 0.2f);
  system->set_master_mute(true);
  world.tick(1.0 / 60.0);
  EXPECT_FLOAT_EQ(gain_of("engine_hum"), 0.0f);
  // Checked without a tick in between, so the mute must already be applied when the voice starts.
  // The clip lasts 1.2 s and is still playing after the 1/60 s tick that follows the unmuting.
  source("level_won", true);
  EXPECT_EQ(gain_of("level_won"), 0.0f) << "a sound started while muted starts silent";
  system->set_master_mute(false);
  world.tick(1.0 / 60.0);
  EXPECT_FLOAT_EQ(gain_of("level_won"), 0.4f);
  EXPECT_FLOAT_EQ(gain_of("engine_hum"), 0.2f);
}

}  // namespace
}  // namespace engine
