#include "packages/vehicle/vehicle_camera.h"

#include <cmath>

#include "engine/scene/world.h"

namespace pkg {

void VehicleCamera::set_target(VehicleController* vehicle) {
  target = engine::Ref<VehicleController>(vehicle);
  snapped_to_.reset();
}

glm::vec3 VehicleCamera::flat_heading() const {
  glm::vec3 heading = target->object().forward();
  heading.y = 0.0f;
  // A cart pointing straight up or down has no heading; keep looking along world forward then.
  return glm::dot(heading, heading) < 1e-6f ? glm::vec3(0, 0, 1) : glm::normalize(heading);
}

glm::vec3 VehicleCamera::desired_position() const {
  if (!target) return object().position();
  return target->object().position() - flat_heading() * distance + glm::vec3(0, height, 0);
}

glm::vec3 VehicleCamera::look_point() const {
  if (!target) return object().position() + object().forward();
  return target->object().position() + flat_heading() * look_ahead;
}

void VehicleCamera::on_after_frame() {
  VehicleController* followed = target.get();
  if (!followed) return;
  const glm::vec3 goal = desired_position();
  if (snapped_to_.get() != followed || damping <= 0.0f) {
    object().set_position(goal);
    snapped_to_ = engine::Ref<VehicleController>(followed);
  } else {
    const float dt = static_cast<float>(world().clock().delta);
    const float share = 1.0f - std::exp(-damping * dt);
    object().set_position(object().position() + (goal - object().position()) * share);
  }
  object().look_at(look_point());
}

}  // namespace pkg
