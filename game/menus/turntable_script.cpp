#include "game/menus/turntable_script.h"

#include <glm/gtc/quaternion.hpp>

#include "engine/scene/world.h"

namespace game {

void TurntableScript::on_frame() {
  const float step = glm::radians(degreesPerSecond * static_cast<float>(world().clock().delta));
  // Turned about the parent's up axis, so a tilted stand keeps its tilt.
  object().set_local_rotation(glm::angleAxis(step, glm::vec3(0.0f, 1.0f, 0.0f)) * object().local_rotation());
}

}  // namespace game
