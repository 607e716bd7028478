#include "engine/audio/register_audio_components.h"

#include "engine/audio/audio_listener.h"
#include "engine/audio/audio_source.h"
#include "engine/behaviour/registry.h"

namespace engine {

void register_audio_components(ComponentRegistry& r) {
  r.add<AudioSource>("AudioSource")
      .field("clip", &AudioSource::clip)
      .field("playOnAwake", &AudioSource::playOnAwake)
      .field("loop", &AudioSource::loop)
      .field("mute", &AudioSource::mute)
      .field("volume", &AudioSource::volume)
      .field("spatialBlend", &AudioSource::spatialBlend)
      .field("minDistance", &AudioSource::minDistance)
      .field("maxDistance", &AudioSource::maxDistance)
      .op("Play", &AudioSource::play)
      .op("Stop", &AudioSource::stop)
      .op("SetMute", &AudioSource::set_mute)
      .op("SetVolume", &AudioSource::set_volume);
  r.add<AudioListener>("AudioListener");
}

}  // namespace engine
