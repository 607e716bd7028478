/*
 * Shares one audio backend across a world: sources register here and are refreshed at the end of
 * each frame, and listeners form a stack searched from the newest. install hands ownership to the
 * world and publishes the system as a service, which is how components find it.
 */
#include "engine/audio/audio_system.h"

#include <algorithm>

#include "engine/audio/sound_emitter.h"
#include "engine/audio/sound_listener.h"
#include "engine/scene/world.h"

namespace engine {

AudioSystem::AudioSystem(std::unique_ptr<AudioBackend> backend) : backend_(std::move(backend)) {}
AudioSystem::~AudioSystem() = default;

AudioSystem& AudioSystem::install(World& world, std::unique_ptr<AudioBackend> backend) {
  AudioSystem& system = world.add_system(std::make_unique<AudioSystem>(std::move(backend)));
  world.set_service<AudioSystem>(&system);
  return system;
}

void AudioSystem::set_master_volume(float volume) { master_volume_ = std::clamp(volume, 0.0f, 1.0f); }

SoundListener* AudioSystem::listener() const {
  // When the latest listener goes inactive, the one enabled before it takes over.
  for (auto it = listeners_.rbegin(); it != listeners_.rend(); ++it)
    if (SoundListener* l = it->get(); l && l->active_and_enabled()) return l;
  return nullptr;
}

void AudioSystem::frame_end(World& world) {
  // apply must not add or remove sources, as that would invalidate this loop. Gains are set before
  // the backend advances.
  for (SoundEmitter* source : sources_) source->apply(*this);  // apply() only talks to the backend
  backend_->update(world.clock().real_delta);
}

void AudioSystem::add_source(SoundEmitter& source) {
  // The list holds raw pointers, so a source must be removed before it dies. The search keeps one
  // from being applied twice a frame.
  if (std::find(sources_.begin(), sources_.end(), &source) == sources_.end()) sources_.push_back(&source);
}

void AudioSystem::remove_source(SoundEmitter& source) {
  sources_.erase(std::remove(sources_.begin(), sources_.end(), &source), sources_.end());
}

void AudioSystem::listener_enabled(SoundListener& listener) {
  // Removing first moves a re-enabled listener to the top instead of listing it twice.
  listener_disabled(listener);
  listeners_.emplace_back(&listener);
}

void AudioSystem::listener_disabled(SoundListener& listener) {
  std::erase_if(listeners_, [&](const Ref<SoundListener>& r) { return !r || r.get() == &listener; });
}

}  // namespace engine
