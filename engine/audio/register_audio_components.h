#pragma once
namespace engine {
class ComponentRegistry;

// SoundEmitter and SoundListener, with the fields scene files may set.
void register_audio_components(ComponentRegistry& registry);
}  // namespace engine
