/*
 * Turns a saved, one-based number into a child object, falling back to the first child so that a
 * bad number still gives something playable.
 */
#include "game/gameplay/level_data.h"

namespace game {

engine::SceneObject* numbered_child(engine::World& world, engine::SceneObject* container, int number,
                                    std::string_view what) {
  if (!container || container->child_count() == 0) {
    world.log("no " + std::string(what) + " objects to choose " + std::string(what) + " " +
              std::to_string(number) + " from");
    return nullptr;
  }
  // With 15 children, number 3 gives child 2, while 0 and 16 fall through to child 0.
  if (number >= 1 && static_cast<std::size_t>(number) <= container->child_count())
    return container->child(static_cast<std::size_t>(number - 1));
  world.log("saved " + std::string(what) + " number " + std::to_string(number) + " names no " + std::string(what) +
            " (1 to " + std::to_string(container->child_count()) + "); using " + std::string(what) + " 1");
  return container->child(0);
}

}  // namespace game
