#pragma once

namespace engine {
class ComponentRegistry;

// MeshFilter, MeshRenderer, Camera and DirectionalLight, with the fields scene files may set.
void register_render_components(ComponentRegistry& registry);
}  // namespace engine
