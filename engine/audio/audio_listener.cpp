/*
 * Connects listener components to the world's AudioSystem and exposes its master volume and mute.
 * Enabling or disabling a component reports it to the system, while the volume and mute functions
 * act on settings the system holds. Without a system the setters do nothing, and the getters
 * report full volume and not muted.
 */
#include "engine/audio/audio_listener.h"

#include "engine/audio/audio_system.h"
#include "engine/scene/world.h"

namespace engine {

void AudioListener::on_enable() {
  if (auto* system = world().service<AudioSystem>()) system->listener_enabled(*this);
}

void AudioListener::on_disable() {
  if (auto* system = world().service<AudioSystem>()) system->listener_disabled(*this);
}

void AudioListener::set_volume(World& world, float volume) {
  if (auto* system = world.service<AudioSystem>()) system->set_master_volume(volume);
}

float AudioListener::volume(const World& world) {
  const auto* system = world.service<AudioSystem>();
  return system ? system->master_volume() : 1.0f;
}

void AudioListener::set_mute(World& world, bool mute) {
  if (auto* system = world.service<AudioSystem>()) system->set_master_mute(mute);
}

bool AudioListener::muted(const World& world) {
  const auto* system = world.service<AudioSystem>();
  return system && system->master_mute();
}

}  // namespace engine
