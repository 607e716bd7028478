#pragma once

namespace engine {
class ComponentRegistry;

// Model, Model, Camera and Sunlight, with the fields scene files may set.
void register_render_components(ComponentRegistry& registry);
}  // namespace engine
