#pragma once
// Every component of class T (or a subclass) in a World, without visiting the components of other classes.
#include <type_traits>
#include <vector>

#include "engine/scene/component.h"
#include "engine/scene/world.h"

namespace engine {

// Alive components only, grouped by concrete class in the order the classes were registered (each group in
// creation order), then those of classes without a slot (component_class.h) in creation order.
template <class T>
std::vector<T*> components_of(const World& world) {
  std::vector<T*> out;
  for (const std::vector<Component*>& group : world.components_by_class()) {
    if (group.empty() || !component_cast<T>(*group.front())) continue;
    // A group holds one concrete class, so the front's answer holds for all of it: with a Component base
    // the cast is a plain downcast, which matters for classes with hundreds of pooled components.
    for (Component* c : group) {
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
