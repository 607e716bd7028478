#pragma once
namespace engine {
class ComponentRegistry;

// AudioSource and AudioListener, with the fields scene files may set.
void register_audio_components(ComponentRegistry& registry);
}  // namespace engine
