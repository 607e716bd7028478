/*
 * Binds both sound components and the members that data may reach to string names. Fields are
 * bound as plain member pointers, so a value written that way skips the clamp in set_volume;
 * effective_gain() and apply() clamp volume again before it is used.
 */
#include "engine/audio/register_audio_components.h"

#include "engine/audio/sound_emitter.h"
#include "engine/audio/sound_listener.h"
#include "engine/behaviour/registry.h"

namespace engine {

void register_audio_components(ComponentRegistry& r) {
  r.add<SoundEmitter>("SoundEmitter")
      .field("clip", &SoundEmitter::clip)
      .field("autoplay", &SoundEmitter::autoplay)
      .field("loop", &SoundEmitter::loop)
      .field("mute", &SoundEmitter::mute)
      .field("volume", &SoundEmitter::volume)
      .field("pitch", &SoundEmitter::pitch)
      .field("spatial", &SoundEmitter::spatial)
      .field("full_distance", &SoundEmitter::full_distance)
      .field("silent_distance", &SoundEmitter::silent_distance)
      .op("play", &SoundEmitter::play)
      .op("stop", &SoundEmitter::stop)
      .op("set_mute", &SoundEmitter::set_mute)
      .op("set_volume", &SoundEmitter::set_volume);
  // Bound with no fields or ops, since the listener's volume and mute are static functions over
  // the World's AudioSystem.
  r.add<SoundListener>("SoundListener");
}

}  // namespace engine
