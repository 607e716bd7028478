#pragma once
namespace engine {
class ComponentRegistry;

// Animator, with the fields scene files may set.
void register_anim_components(ComponentRegistry& registry);
}  // namespace engine
