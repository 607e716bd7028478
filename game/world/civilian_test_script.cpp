/*
 * Applies MoveInDirection as an acceleration if the object has a body, and refreshes a real-time
 * stamp each frame under ignoreTimescale.
 */
#include "game/world/civilian_test_script.h"

#include "engine/physics/rigid_body.h"
#include "engine/scene/world.h"

namespace game {

void CivilianTestScript::on_first_frame() { m_LastRealTime = static_cast<float>(world().clock().real_time); }

void CivilianTestScript::on_frame() {
  if (ignoreTimescale) m_LastRealTime = static_cast<float>(world().clock().real_time);
  if (auto* body = find_component<engine::RigidBody>()) body->add_acceleration(MoveInDirection);
}

// Nothing in this class sets the scale back; another caller must do that.
void CivilianTestScript::TimeScaleZero() { world().set_time_scale(0.0); }

}  // namespace game
