#pragma once
// Every component of class T (or a subclass) in a World, without visiting the components of other classes.
#include <vector>

#include "engine/behaviour/component.h"
#include "engine/scene/world.h"

namespace engine {

// Alive components only, grouped by concrete class (each group in creation order).
template <class T>
std::vector<T*> components_of(const World& world) {
  std::vector<T*> out;
  for (const std::vector<Component*>& group : world.components_by_class()) {
    if (group.empty() || !component_cast<T>(*group.front())) continue;
    for (Component* c : group)
      if (c->alive()) out.push_back(component_cast<T>(*c));
  }
  return out;
}

}  // namespace engine
