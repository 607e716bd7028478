/*
 * Turns an emitter's fields into backend voices. play() keeps one main voice in voice_, where 0
 * means none, and play_once() adds independent voices to one_shots_. apply() resends gains to both
 * and forgets the voices that have ended. Creation registers the emitter with the AudioSystem and
 * destruction removes it, while disabling stops all its voices.
 */
#include "engine/audio/sound_emitter.h"

#include <algorithm>

#include "engine/audio/audio_system.h"
#include "engine/audio/sound_listener.h"
#include "engine/scene/world.h"

namespace engine {

AudioSystem* SoundEmitter::system() const { return world().service<AudioSystem>(); }

float SoundEmitter::effective_gain() const {
  const AudioSystem* sys = system();
  if (mute || (sys && sys->master_mute())) return 0.0f;
  float gain = std::clamp(volume, 0.0f, 1.0f) * (sys ? sys->master_volume() : 1.0f);
  const float blend = std::clamp(spatial, 0.0f, 1.0f);
  if (blend > 0.0f && sys) {
    if (const SoundListener* listener = sys->listener()) {
      const float d = glm::distance(object().position(), listener->object().position());
      const float near = std::max(0.0f, full_distance);
      // Keeps far at or above near. When they are equal, the first two branches below cover every
      // distance and the division by zero is not reached.
      const float far = std::max(near, silent_distance);
      const float attenuation = d <= near ? 1.0f : (d >= far ? 0.0f : 1.0f - (d - near) / (far - near));
      // With full_distance 1, silent_distance 40 and d 20.5, attenuation is 1 - 19.5/39 = 0.5; a
      // spatial of 0.5 then multiplies the gain by 0.5 + 0.25 = 0.75.
      gain *= (1.0f - blend) + blend * attenuation;
    }
  }
  return gain;
}

bool SoundEmitter::can_play() {
  if (active_and_enabled()) return true;
  if (!warned_inactive_) world().log("SoundEmitter: " + object().path() + " is inactive; nothing played");
  // Not reset afterwards, so an emitter logs this once, however often it is asked to play while
  // inactive.
  warned_inactive_ = true;
  return false;
}

void SoundEmitter::play() {
  if (!can_play()) return;
  AudioSystem* sys = system();
  ++play_count_;
  if (!sys) return;
  AudioBackend& backend = sys->backend();
  // voice_ is the only handle to the old voice; overwriting it first would leave a looping sound
  // that this emitter could no longer stop.
  if (voice_) backend.stop(voice_);
  voice_ = backend.play(clip, effective_gain(), loop);
  // A new voice starts at rate 1. Without this reset, replaying at pitch 2 would look already sent
  // and the new voice would stay at normal speed.
  sent_pitch_ = 1.0f;
  if (!voice_) {
    world().log("SoundEmitter: no clip \"" + clip + "\" for " + object().path());
    return;
  }
  send_pitch(backend);
}

void SoundEmitter::play_once(const std::string& clip_name, float volume_scale) {
  if (!can_play()) return;
  AudioSystem* sys = system();
  ++play_count_;
  if (!sys) return;
  const float scale = std::max(0.0f, volume_scale);
  const VoiceId voice = sys->backend().play(clip_name, std::min(1.0f, effective_gain() * scale), false);
  if (!voice) {
    world().log("SoundEmitter: no clip \"" + clip_name + "\" for " + object().path());
    return;
  }
  // The scale is kept so apply() can recompute this voice's gain when volume, mute or distance
  // changes.
  one_shots_.push_back({voice, scale});
}

void SoundEmitter::stop() {
  if (!voice_) return;
  if (AudioSystem* sys = system()) sys->backend().stop(voice_);
  voice_ = 0;
}

bool SoundEmitter::is_playing() const {
  const AudioSystem* sys = system();
  return voice_ && sys && sys->backend().is_playing(voice_);
}

void SoundEmitter::set_mute(bool muted) {
  mute = muted;
  if (AudioSystem* sys = system()) apply(*sys);
}

void SoundEmitter::set_volume(float v) {
  volume = std::clamp(v, 0.0f, 1.0f);
  if (AudioSystem* sys = system()) apply(*sys);
}

void SoundEmitter::apply(AudioSystem& sys) {
  AudioBackend& backend = sys.backend();
  // Done before the early return, so an out-of-range field is corrected even while nothing sounds.
  volume = std::clamp(volume, 0.0f, 1.0f);
  if (!voice_ && one_shots_.empty())
    return;  // nothing sounding to send a gain to (most emitters, most frames)
  const float gain = effective_gain();
  if (voice_) {
    if (backend.is_playing(voice_)) {
      backend.set_gain(voice_, gain);
      send_pitch(backend);
    } else {
      voice_ = 0;
    }
  }
  // Ended one-shots go first, so the loop below only addresses voices that still play.
  std::erase_if(one_shots_, [&](const OneShot& s) { return !backend.is_playing(s.voice); });
  for (const OneShot& s : one_shots_) backend.set_gain(s.voice, std::min(1.0f, gain * s.scale));
}

void SoundEmitter::send_pitch(AudioBackend& backend) {
  pitch = std::clamp(pitch, AudioBackend::kMinPitch, AudioBackend::kMaxPitch);
  // Exact comparison works because sent_pitch_ is a copy of an earlier clamped pitch.
  if (pitch == sent_pitch_) return;
  backend.set_pitch(voice_, pitch);
  sent_pitch_ = pitch;
}

void SoundEmitter::stop_all() {
  stop();
  if (AudioSystem* sys = system())
    for (const OneShot& s : one_shots_) sys->backend().stop(s.voice);
  // Cleared even without an AudioSystem, so no stale ids remain and a second stop_all() finds
  // nothing to do.
  one_shots_.clear();
}

void SoundEmitter::on_create() {
  if (AudioSystem* sys = system()) {
    sys->add_source(*this);
    registered_ = true;
  }
}

void SoundEmitter::on_enable() {
  if (autoplay) play();
}

void SoundEmitter::on_disable() { stop_all(); }

void SoundEmitter::on_destroy() {
  stop_all();
  // Only an emitter that was added in on_create() is removed.
  if (registered_)
    if (AudioSystem* sys = system()) sys->remove_source(*this);
  registered_ = false;
}

// The type name check is what makes the static_cast valid.
std::vector<SoundEmitter*> find_sound_emitters(World& world) {
  std::vector<SoundEmitter*> out;
  for (Component* c : world.components())
    if (c->alive() && c->type_name() == SoundEmitter::kTypeName && c->object().active_in_tree())
      out.push_back(static_cast<SoundEmitter*>(c));
  return out;
}

}  // namespace engine
