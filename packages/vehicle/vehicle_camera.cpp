#include "packages/vehicle/vehicle_camera.h"

#include <cmath>

#include "engine/physics/physics.h"
#include "engine/physics/rigid_body.h"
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

// The high view: a little further back and 4.5 m higher, about 45 degrees down onto the cart.
float VehicleCamera::view_distance() const { return high_view ? distance * 1.2f : distance; }
float VehicleCamera::view_height() const { return high_view ? height + 4.5f : height; }

glm::vec3 VehicleCamera::desired_position() const {
  if (!target) return object().position();
  return target->object().position() - flat_heading() * view_distance() + glm::vec3(0, view_height(), 0);
}

glm::vec3 VehicleCamera::look_point() const {
  if (!target) return object().position() + object().forward();
  return target->object().position() + flat_heading() * look_ahead;
}

void VehicleCamera::keep_in_view(const VehicleController& followed) {
  auto* physics = world().service<engine::Physics>();
  if (!physics || clearance <= 0.0f) return;
  const glm::vec3 pivot = followed.object().position() + glm::vec3(0.0f, view_height() * 0.5f, 0.0f);
  const glm::vec3 to_camera = object().position() - pivot;
  const float length = glm::length(to_camera);
  if (length < 1e-3f) return;
  const glm::vec3 dir = to_camera / length;
  glm::vec3 side = glm::cross(dir, glm::vec3(0.0f, 1.0f, 0.0f));
  side = glm::dot(side, side) < 1e-6f ? glm::vec3(1.0f, 0.0f, 0.0f) : glm::normalize(side);
  const glm::vec3 up = glm::cross(side, dir);
  engine::PhysicsQueryOptions options;
  options.ignore = followed.object().find_component<engine::RigidBody>();
  // A sphere of `clearance` swept from the cart to the camera, as its centre line and four lines along its
  // rim: walls, pillars and door panels in the way pull the camera in front of them. Bodies that move on
  // their own (a box knocked rolling) do not, and the rays pass through them to what stands behind.
  options.skip_dynamic = true;
  float reach = length;
  for (const glm::vec3 offset : {glm::vec3(0.0f), side, -side, up, -up}) {
    const auto hit = physics->raycast(pivot + offset * clearance, dir, length + clearance, options);
    if (hit) reach = std::min(reach, hit->distance - clearance);
  }
  if (reach < length) object().set_position(pivot + dir * std::max(reach, 0.3f));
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
  keep_in_view(*followed);
  object().look_at(look_point());
}

}  // namespace pkg
