/*
 * Plays clips for an object through one main voice, which play restarts, and a list of one-shot
 * voices that can overlap it. effective_gain works out loudness from the source's fields, the
 * master settings and the distance to the listener; starting a voice uses it once, and apply
 * pushes it again to live voices. Disabling or destroying the source stops its voices. Without a
 * system nothing sounds, but accepted plays are still counted.
 */
#include "engine/audio/audio_source.h"

#include <algorithm>

#include "engine/audio/audio_listener.h"
#include "engine/audio/audio_system.h"
#include "engine/scene/world.h"

namespace engine {

AudioSystem* AudioSource::system() const { return world().service<AudioSystem>(); }

float AudioSource::effective_gain() const {
  const AudioSystem* sys = system();
  if (mute || (sys && sys->master_mute())) return 0.0f;
  float gain = std::clamp(volume, 0.0f, 1.0f) * (sys ? sys->master_volume() : 1.0f);
  const float blend = std::clamp(spatialBlend, 0.0f, 1.0f);
  if (blend > 0.0f && sys) {
    if (const AudioListener* listener = sys->listener()) {
      const float d = glm::distance(object().position(), listener->object().position());
      const float near = std::max(0.0f, minDistance);
      const float far = std::max(near, maxDistance);
      // Linear falloff: with distances 1 and 11, d 6 gives 0.5, and a blend of 0.5 turns that into
      // a factor of 0.75. When near equals far, one of the first two cases applies, so the
      // division never sees zero.
      const float attenuation = d <= near ? 1.0f : (d >= far ? 0.0f : 1.0f - (d - near) / (far - near));
      gain *= (1.0f - blend) + blend * attenuation;
    }
  }
  return gain;
}

bool AudioSource::can_play() {
  if (active_and_enabled()) return true;
  // Logged once per source, so repeated calls do not flood the log.
  if (!warned_inactive_) world().log("AudioSource: " + object().path() + " is inactive; nothing played");
  warned_inactive_ = true;
  return false;
}

void AudioSource::play() {
  if (!can_play()) return;
  AudioSystem* sys = system();
  ++play_count_;
  if (!sys) return;
  AudioBackend& backend = sys->backend();
  if (voice_) backend.stop(voice_);
  voice_ = backend.play(clip, effective_gain(), loop);
  if (!voice_) world().log("AudioSource: no clip \"" + clip + "\" for " + object().path());
}

void AudioSource::play_one_shot(const std::string& clip_name, float volume_scale) {
  if (!can_play()) return;
  AudioSystem* sys = system();
  ++play_count_;
  if (!sys) return;
  const float scale = std::max(0.0f, volume_scale);
  const VoiceId voice = sys->backend().play(clip_name, std::min(1.0f, effective_gain() * scale), false);
  if (!voice) {
    world().log("AudioSource: no clip \"" + clip_name + "\" for " + object().path());
    return;
  }
  // The scale is kept so apply can recompute the gain: scale 3 plays at the cap of 1 while the
  // gain is 0.5, and at 0.6 once it drops to 0.2.
  one_shots_.push_back({voice, scale});
}

void AudioSource::stop() {
  if (!voice_) return;
  if (AudioSystem* sys = system()) sys->backend().stop(voice_);
  voice_ = 0;
}

// Reports the main voice only; one-shots do not count.
bool AudioSource::is_playing() const {
  const AudioSystem* sys = system();
  return voice_ && sys && sys->backend().is_playing(voice_);
}

void AudioSource::set_mute(bool muted) {
  mute = muted;
  if (AudioSystem* sys = system()) apply(*sys);
}

void AudioSource::set_volume(float v) {
  volume = std::clamp(v, 0.0f, 1.0f);
  if (AudioSystem* sys = system()) apply(*sys);
}

void AudioSource::apply(AudioSystem& sys) {
  AudioBackend& backend = sys.backend();
  volume = std::clamp(volume, 0.0f, 1.0f);
  const float gain = effective_gain();
  if (voice_) {
    if (backend.is_playing(voice_))
      backend.set_gain(voice_, gain);
    else
      voice_ = 0;
  }
  // Ended voices go first, so the list does not grow with each one-shot.
  std::erase_if(one_shots_, [&](const OneShot& s) { return !backend.is_playing(s.voice); });
  for (const OneShot& s : one_shots_) backend.set_gain(s.voice, std::min(1.0f, gain * s.scale));
}

void AudioSource::stop_all() {
  stop();
  if (AudioSystem* sys = system())
    for (const OneShot& s : one_shots_) sys->backend().stop(s.voice);
  one_shots_.clear();
}

void AudioSource::on_create() {
  if (AudioSystem* sys = system()) {
    sys->add_source(*this);
    // A source created before the system is available as a service stays unregistered, though play
    // looks the system up afresh.
    registered_ = true;
  }
}

void AudioSource::on_enable() {
  if (playOnAwake) play();
}

void AudioSource::on_disable() { stop_all(); }

void AudioSource::on_destroy() {
  stop_all();
  // Removal keeps the system from holding a pointer to a destroyed source.
  if (registered_)
    if (AudioSystem* sys = system()) sys->remove_source(*this);
  registered_ = false;
}

std::vector<AudioSource*> find_audio_sources(World& world) {
  std::vector<AudioSource*> out;
  // The type-name match is what makes the static_cast valid.
  for (Component* c : world.components())
    if (c->alive() && c->type_name() == AudioSource::kTypeName && c->object().active_in_hierarchy())
      out.push_back(static_cast<AudioSource*>(c));
  return out;
}

}  // namespace engine
