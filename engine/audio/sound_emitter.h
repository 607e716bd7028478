#pragma once
// A sound attached to an object. `clip` names a loaded clip ("engine_hum", "typing", ...). Gain heard is
// volume x listener volume x distance attenuation (for spatial sources), or 0 while muted; a muted source
// keeps playing silently, as a muted channel does. Fields may be written directly; the AudioSystem applies
// them every frame, and the setters apply them at once.
#include <string>
#include <vector>

#include "engine/audio/audio_backend.h"
#include "engine/scene/component.h"

namespace engine {

class AudioSystem;

class SoundEmitter : public Component {
  MALLCART_COMPONENT(SoundEmitter)

 public:
  std::string clip;
  bool autoplay = true;  // play each time the source becomes active and enabled
  bool loop = false;
  bool mute = false;
  float volume = 1.0f;            // 0..1; values outside are clamped when applied
  float pitch = 1.0f;             // playback rate of the main sound, 0.25..4 (2 = an octave up)
  float spatial = 0.0f;           // 0 = flat, 1 = fully attenuated by distance to the listener
  float full_distance = 1.0f;     // metres: full volume up to here
  float silent_distance = 40.0f;  // metres: silent from here (linear in between)

  // Starts `clip` from its start, replacing what this source was playing. An unknown clip, or a source
  // that is not active and enabled (it could never be stopped by deactivation), is logged and not played.
  void play();
  // Plays `clip_name` once beside the main sound (a result jingle, a click); stop() leaves it alone, mute
  // and volume apply to it.
  void play_once(const std::string& clip_name, float volume_scale = 1.0f);
  void stop();
  bool is_playing() const;
  void set_mute(bool muted);
  void set_volume(float v);
  void set_clip(const std::string& clip_name) { clip = clip_name; }
  // Successful play() and play_once() calls since creation; counted even without an AudioSystem, so
  // behaviour tests can see what was played.
  int play_count() const { return play_count_; }

  // The gain sent to the backend for the main sound: mute, volume, listener controls and distance.
  float effective_gain() const;

  void on_create() override;
  void on_enable() override;
  void on_disable() override;
  void on_destroy() override;

  // Used by AudioSystem once a frame.
  void apply(AudioSystem& system);

 private:
  struct OneShot {
    VoiceId voice;
    float scale;
  };
  AudioSystem* system() const;
  bool can_play();
  void send_pitch(AudioBackend& backend);
  void stop_all();

  VoiceId voice_ = 0;
  float sent_pitch_ = 1.0f;  // the rate the backend has for voice_
  std::vector<OneShot> one_shots_;
  int play_count_ = 0;
  bool registered_ = false;
  bool warned_inactive_ = false;
};

// Every SoundEmitter on an object active in the hierarchy, in creation order: what "all sources of the
// scene" means to sound controls (inactive ones are not gathered).
std::vector<SoundEmitter*> find_sound_emitters(World& world);

}  // namespace engine
