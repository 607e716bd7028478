#pragma once
// Every component of class T (or a subclass) in a World, without visiting the components of other classes.
#include <cstddef>
#include <cstdint>
#include <type_traits>
#include <vector>

#include "engine/scene/component.h"
#include "engine/scene/world.h"

namespace engine {

// Alive components only, grouped by concrete class in the order the classes were registered (each group in
// creation order), then those of classes without a slot (component_class.h) in creation order.
template <class T>
std::vector<T*> components_of(const World& world) {
  static const std::size_t index = detail::next_class_groups_index();
  const std::vector<std::vector<Component*>>& groups = world.components_by_class();
  // A group holds one concrete class, so the front's answer holds for all of it. Which groups are Ts is kept
  // in the World: a scene has hundreds of classes, and the look-ups run several times a frame.
  World::ClassGroups& known = world.class_groups(index);
  if (known.version != world.class_groups_version()) {
    known.slots.clear();
    for (std::uint32_t slot = 0; slot < groups.size(); ++slot)
      if (!groups[slot].empty() && component_cast<T>(*groups[slot].front())) known.slots.push_back(slot);
    known.version = world.class_groups_version();
  }
  // Sized once: the answer is asked for several times a frame, and growing it was most of its cost.
  std::size_t most = 0;
  for (const std::uint32_t slot : known.slots) most += groups[slot].size();
  std::vector<T*> out;
  out.reserve(most);
  for (const std::uint32_t slot : known.slots) {
    // With a Component base the cast is a plain downcast, which matters for classes with hundreds of pooled
    // components.
    for (Component* c : groups[slot]) {
      if (!c->alive()) continue;
      if constexpr (std::is_base_of_v<Component, T>)
        out.push_back(static_cast<T*>(c));
      else
        out.push_back(component_cast<T>(*c));
    }
  }
  for (Component* c : world.components_without_class_slot())
    if (c->alive())
      if (T* t = component_cast<T>(*c)) out.push_back(t);
  return out;
}

}  // namespace engine
