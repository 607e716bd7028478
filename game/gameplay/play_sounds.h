#pragma once
// PlaySounds: the sounds that tell the state of play without a look at the HUD. An engine note whose pitch
// and loudness follow the cart's speed, a tone that rises while the parking fill grows, a tick for each of
// the clock's last seconds, and a thump each time the cart hits a shopper. It only reads the level's state
// (the GameManager's cart and hit count, the Timer, the parking fill) and plays the sources it is given;
// every source is optional. A scene without the GameManager (the template flow) names its cart here, and
// hears only the engine note.
#include "engine/base/ref.h"
#include "engine/scene/component.h"

namespace engine {
class SoundEmitter;
}

namespace game {

class PlaySounds : public engine::Component {
  MALLCART_COMPONENT(PlaySounds)
 public:
  engine::Ref<engine::SoundEmitter> engineNote;     // a looping note, playing from the start
  engine::Ref<engine::SoundEmitter> parkingTone;    // a looping tone, started and stopped here
  engine::Ref<engine::SoundEmitter> countdownTick;  // a short tick
  engine::Ref<engine::SoundEmitter> hitSound;       // a short thump
  engine::Ref<engine::SceneObject> cart;            // the engine note's cart; unset: the GameManager's

  float idlePitch = 0.8f;      // engine note rate standing still [0.25..4]
  float topPitch = 2.0f;       // at the cart's top speed [0.25..4]
  float idleVolume = 0.25f;    // [0..1]
  float topVolume = 0.6f;      // [0..1]
  float fillPitchRise = 0.8f;  // parking tone rate goes from 1 to 1 + this as the fill goes from 0 to 1
  float tickSeconds = 10.0f;   // the clock ticks at each whole second from this one down to 1
  float lastTicksPitch = 1.5f;  // rate of the ticks of the last three seconds

  void on_enable() override;
  void on_frame() override;

 private:
  void engine_note(bool running);
  void parking_tone(bool running);
  void countdown(bool running);
  void hits();

  float shown_fill_ = 0.0f;
  double fill_grew_at_ = -1.0;  // game time the fill last grew
  float last_time_left_ = -1.0f;
  int heard_hits_ = -1;
};

}  // namespace game
