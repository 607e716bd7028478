// The sounds that carry the play, heard through the silent backend's record of what it was asked to play:
// the engine note's rate follows the cart's speed, the parking tone plays while the fill grows, the clock
// ticks once a second in its last ten seconds only, and each hit gets one thump.
#include <gtest/gtest.h>

#include <vector>

#include "engine/audio/audio_system.h"
#include "engine/audio/silent_audio_backend.h"
#include "engine/audio/sound_emitter.h"
#include "game/gameplay/game_manager.h"
#include "game/gameplay/play_sounds.h"
#include "game/gameplay/timer.h"
#include "packages/vehicle/vehicle_controller.h"
#include "tests/game/gameplay/gameplay_world.h"

namespace {

using engine::SilentAudioBackend;
using engine::SoundEmitter;

// A started level with a PlaySounds component and its four emitters added to it. The raw pointers
// lead to objects that the world in w owns, so they hold only as long as that world and those
// objects live.
struct SoundsWorld {
  test::GameplayWorld w{"play_sounds"};
  SilentAudioBackend* audio = nullptr;
  game::PlaySounds* sounds = nullptr;
  SoundEmitter* note = nullptr;
  SoundEmitter* tone = nullptr;
  SoundEmitter* tick = nullptr;
  SoundEmitter* thump = nullptr;

  explicit SoundsWorld(int level = 1) {
    // The cast has no check at run time: it holds only while the test world is set up with the
    // silent backend.
    audio = static_cast<SilentAudioBackend*>(&w.world->service<engine::AudioSystem>()->backend());
    for (const char* clip : {"engine_hum", "parking_fill", "shopper_hit"}) audio->add_clip(clip, 2.0);
    audio->add_clip("countdown_tick", 0.08);
    EXPECT_TRUE(w.start_level(level));
    engine::SceneObject& holder = w.world->create_object("PlaySounds");
    // Held inactive until the emitters have their clips and flags and PlaySounds has its four
    // references, so nothing here runs half set up. Switching it back on must stay the last step.
    holder.set_active(false);
    auto source = [&](const char* name, const char* clip, bool loop, bool autoplay) {
      engine::SceneObject& o = holder.add_child(name);
      auto& s = o.add_component<SoundEmitter>();
      s.clip = clip;
      s.loop = loop;
      s.autoplay = autoplay;
      return &s;
    };
    note = source("EngineNote", "engine_hum", true, true);
    tone = source("ParkingTone", "parking_fill", true, false);
    tick = source("CountdownTick", "countdown_tick", false, false);
    thump = source("HitSound", "shopper_hit", false, false);
    sounds = &holder.add_component<game::PlaySounds>();
    sounds->engineNote = note;
    sounds->parkingTone = tone;
    sounds->countdownTick = tick;
    sounds->hitSound = thump;
    holder.set_active(true);
  }
  game::GameManager& manager() { return *game::GameManager::instance; }
  // The rate the backend plays the engine note at.
  float note_rate() const {
    // Finds the voice by its clip name and returns the first match; -1 stands for no such voice.
    for (const auto& [id, voice] : audio->voices())
      if (voice.clip == "engine_hum") return voice.pitch;
    return -1.0f;
  }
};

TEST(PlaySounds, TheEngineNoteRisesWithTheCartsSpeedAndFallsSilentUnderThePause) {
  SoundsWorld s;
  s.w.frames(40);  // settled on its wheels at the spawn point
  auto* controller = s.manager().VehicleToDrive->find_component<pkg::VehicleController>();
  ASSERT_NE(controller, nullptr);
  EXPECT_NEAR(s.note_rate(), s.sounds->idlePitch, 0.02) << "standing still at " << controller->speed_kmh() << " km/h";
  controller->set_input(1.0f, 0.0f, 0.0f);
  float last_speed = controller->speed_kmh(), last_rate = s.note_rate();
  int rises = 0;
  // Six windows of ten frames. A window is compared only when the speed rose by more than 0.5
  // km/h, so a cart that has levelled off proves nothing either way; the count of rises below
  // keeps the loop from passing without comparisons.
  for (int i = 0; i < 6; ++i) {
    s.w.frames(10);
    const float speed = controller->speed_kmh(), rate = s.note_rate();
    if (speed > last_speed + 0.5f) {
      EXPECT_GT(rate, last_rate) << "faster at " << speed << " km/h";
      ++rises;
    }
    last_speed = speed, last_rate = rate;
  }
  EXPECT_GE(rises, 3) << "the cart gathered speed";
  EXPECT_GT(s.note_rate(), s.sounds->idlePitch + 0.2f);
  EXPECT_LE(s.note_rate(), s.sounds->topPitch + 1e-4f);
  EXPECT_GT(s.note->effective_gain(), 0.0f);
  s.w.world->set_time_scale(0.0);
  s.w.frames(1);
  EXPECT_EQ(s.note->effective_gain(), 0.0f) << "no engine under a dialog that stops time";
}

// The template flow runs no GameManager: the note follows the cart the scene names.
TEST(PlaySounds, WithoutAGameManagerTheEngineNoteFollowsTheCartItIsGiven) {
  SoundsWorld s;
  s.w.frames(40);
  // Fetched before the instance is reset, since manager() dereferences that instance and must not
  // be called afterwards.
  engine::SceneObject* cart = s.manager().VehicleToDrive.get();
  ASSERT_NE(cart, nullptr);
  s.sounds->cart = cart;
  game::GameManager::instance.reset();
  auto* controller = cart->find_component<pkg::VehicleController>();
  controller->set_input(1.0f, 0.0f, 0.0f);
  s.w.frames(60);
  ASSERT_GT(controller->speed_kmh(), 5.0f);
  EXPECT_GT(s.note_rate(), s.sounds->idlePitch + 0.2f) << "at " << controller->speed_kmh() << " km/h";
}

TEST(PlaySounds, TheParkingTonePlaysRisingWhileTheFillGrowsAndStopsWhenItEnds) {
  SoundsWorld s;
  ASSERT_TRUE(s.w.until_active("Canvas/ParkingBtn", 200));
  s.w.frames(3);
  EXPECT_FALSE(s.tone->is_playing()) << "the button alone is silent";
  ASSERT_TRUE(s.w.press("Canvas/ParkingBtn"));
  s.w.frames(20);
  ASSERT_TRUE(s.tone->is_playing());
  const float early = s.tone->pitch;
  // Now 60 frames into the fill, still short of its 100 steps; the 60 that follow bring the total
  // to 120, past the end.
  s.w.frames(40);
  EXPECT_GT(s.tone->pitch, early + 0.2f) << "higher as the fill grows";
  s.w.frames(60);  // full after 100 steps: paid
  EXPECT_FALSE(s.tone->is_playing());
  EXPECT_EQ(s.audio->play_count("parking_fill"), 1) << "one tone for one fill";
}

TEST(PlaySounds, TheClockTicksOnceASecondInItsLastTenSecondsOnly) {
  SoundsWorld s;
  s.w.frames(2);
  game::Timer* timer = s.manager().timerRef.get();
  ASSERT_NE(timer, nullptr);
  // Starting at 14.5 leaves 4.5 seconds that must pass in silence before the tick at 10.
  timer->StartTimer(14.5f);
  std::vector<double> ticks;  // time left at each tick
  int heard = 0;
  // The cap of 800 frames ends the loop even if the clock does not run out. The frame that brings
  // timeLeft to zero still goes through the body, so a tick at zero would be recorded and break
  // the count of ten.
  for (int i = 0; i < 16 * 50 && timer->timeLeft > 0.0f; ++i) {
    s.w.frames(1);
    if (s.tick->play_count() > heard) ticks.push_back(timer->timeLeft);
    heard = s.tick->play_count();
  }
  ASSERT_EQ(ticks.size(), 10u) << "10, 9, ... 1";
  for (std::size_t i = 0; i < ticks.size(); ++i)
    EXPECT_NEAR(ticks[i], 10.0 - static_cast<double>(i), 0.03) << "tick " << i;
  // The vector takes at most one entry a frame, so the backend's own total is what would show two
  // plays in the same frame.
  EXPECT_EQ(s.audio->play_count("countdown_tick"), 10);

  // A halted clock is silent however long it stands at five seconds.
  SoundsWorld halted;
  halted.w.frames(2);
  // 5.5 lies within the last ten seconds, so the silence has to come from the stop flag and not
  // from the range.
  halted.manager().timerRef->StartTimer(5.5f);
  halted.manager().timerRef->stop = true;
  halted.w.frames(200);
  EXPECT_EQ(halted.tick->play_count(), 0);
}

TEST(PlaySounds, EachHitIsHeardOnce) {
  SoundsWorld s;
  s.w.frames(2);
  s.manager().civilianDeathCount += 1;
  s.w.frames(30);
  EXPECT_EQ(s.audio->play_count("shopper_hit"), 1);
  s.manager().civilianDeathCount += 2;  // two shoppers in one frame
  // A single frame must deal with the whole jump: 1 thump before plus 2 new ones makes 3.
  s.w.frames(1);
  EXPECT_EQ(s.audio->play_count("shopper_hit"), 3);
  s.w.frames(30);
  EXPECT_EQ(s.audio->play_count("shopper_hit"), 3) << "nothing more without a hit";
}

}  // namespace
