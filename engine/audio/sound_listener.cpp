/*
 * Connects listener components and the static sound controls to the World's AudioSystem. Enabling
 * and disabling report the component as a candidate for distance attenuation, while the static
 * functions go straight to the master volume and mute; each looks the service up per call.
 */
#include "engine/audio/sound_listener.h"

#include "engine/audio/audio_system.h"
#include "engine/scene/world.h"

namespace engine {

void SoundListener::on_enable() {
  if (auto* system = world().service<AudioSystem>()) system->listener_enabled(*this);
}

void SoundListener::on_disable() {
  if (auto* system = world().service<AudioSystem>()) system->listener_disabled(*this);
}

void SoundListener::set_volume(World& world, float volume) {
  if (auto* system = world.service<AudioSystem>()) system->set_master_volume(volume);
}

float SoundListener::volume(const World& world) {
  const auto* system = world.service<AudioSystem>();
  // 1 is the neutral factor, matching what effective_gain() uses without a system.
  return system ? system->master_volume() : 1.0f;
}

void SoundListener::set_mute(World& world, bool mute) {
  if (auto* system = world.service<AudioSystem>()) system->set_master_mute(mute);
}

bool SoundListener::muted(const World& world) {
  const auto* system = world.service<AudioSystem>();
  return system && system->master_mute();
}

}  // namespace engine
