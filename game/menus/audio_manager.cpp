/*
 * Applies mute, unmute and slider volume to one list of sound emitters; the list is filled on the
 * first frame, so emitters created later are not reached.
 */
#include "game/menus/audio_manager.h"

#include "engine/audio/sound_emitter.h"
#include "engine/scene/world.h"
#include "engine/ui/slider.h"

namespace game {

void AudioManager::on_create() {
  world().set_time_scale(1.0);
  claim_single_instance(instance);
}

void AudioManager::on_first_frame() {
  // Without a slider the list stays empty, so Mute and NotMute change nothing.
  if (!VolumeSlider) return;
  // volumeLowHigh passes the slider value on unscaled, so this is also the loudest volume it can
  // set.
  VolumeSlider->set_max_value(1.0f);
  AllAudioSourcesInScene.clear();
  for (engine::Component* c : world().components())
    if (auto* source = dynamic_cast<engine::SoundEmitter*>(c)) AllAudioSourcesInScene.emplace_back(source);
}

void AudioManager::Mute() {
  for (auto& source : AllAudioSourcesInScene)
    if (source) source->set_mute(true);
}

void AudioManager::NotMute() {
  for (auto& source : AllAudioSourcesInScene)
    if (source) source->set_mute(false);
}

void AudioManager::volumeLowHigh() {
  if (!VolumeSlider) return;
  for (auto& source : AllAudioSourcesInScene)
    if (source) source->set_volume(VolumeSlider->value());
}

}  // namespace game
