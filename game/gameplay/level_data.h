#pragma once
// Defensive look-ups for level play: saved numbers that name no child, and level lists shorter than the
// objective chain. A bad entry is logged once per look-up and read as the first child / "none".
#include <string>
#include <string_view>
#include <vector>

#include "engine/scene/scene_object.h"
#include "engine/scene/world.h"

namespace game {

// Child `number` - 1 of `container`; when `number` names no child, logs one line and returns the first child
// (nullptr when the container is missing or empty). `what` is "level" or "vehicle".
engine::SceneObject* numbered_child(engine::World& world, engine::SceneObject* container, int number,
                                    std::string_view what);

// Element `index` of a level list, or `fallback` with one log line naming the list when it is too short.
template <class T>
T level_entry(engine::World& world, const std::vector<T>& list, int index, std::string_view list_name,
              T fallback = T{}) {
  if (index >= 0 && static_cast<std::size_t>(index) < list.size()) return list[static_cast<std::size_t>(index)];
  world.log("LevelStats " + std::string(list_name) + " has no element " + std::to_string(index) +
            "; counted as none");
  return fallback;
}

}  // namespace game
