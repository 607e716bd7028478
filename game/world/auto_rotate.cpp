/*
 * Adds one frame's share of an Euler turn to the object's rotation while the shared switch is on.
 */
#include "game/world/auto_rotate.h"

#include "engine/base/euler.h"
#include "engine/scene/world.h"
#include "game/world/world_parts.h"

namespace game {

void AutoRotate::on_first_frame() { AutoRotateScrippt = true; }

void AutoRotate::on_frame() {
  if (!AutoRotateScrippt) return;
  const glm::quat turn = engine::quat_from_euler_degrees(rotation * static_cast<float>(world().clock().delta) * speed);
  // Multiplying on the right turns about the object's own axes, on the left about the world's.
  if (space == RotateSpace::Self)
    object().set_local_rotation(object().local_rotation() * turn);
  else
    object().set_rotation(turn * object().rotation());
}

}  // namespace game
