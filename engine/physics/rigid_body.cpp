/*
 * Motion calls go straight to the simulation once a system and a body exist. Before that, setters
 * and forces fill the pending fields, and the velocity getters read those back. on_enable finds
 * the system and announces the component to it; on_disable announces its removal.
 */
#include "engine/physics/rigid_body.h"

#include "engine/physics/physics_system.h"
#include "engine/scene/world.h"

namespace engine {

void RigidBody::on_enable() {
  system_ = world().service<PhysicsSystem>();
  if (system_) system_->rigidbody_enabled(*this);
}

void RigidBody::on_disable() {
  if (system_) system_->rigidbody_disabled(*this);
}

void RigidBody::set_kinematic(bool on) {
  edit_def().kinematic = on;
  if (system_ && body_) system_->apply_settings(*this);
}

glm::vec3 RigidBody::velocity() const {
  return system_ && body_ ? system_->simulation().velocity(body_) : pending_velocity_;
}

void RigidBody::set_velocity(glm::vec3 velocity) {
  // With no body yet, a kinematic definition drops the value and leaves the earlier pending one in
  // place.
  if (system_ && body_)
    system_->simulation().set_velocity(body_, velocity);
  else if (!def_.kinematic)
    pending_velocity_ = velocity;
}

glm::vec3 RigidBody::angular_velocity() const {
  return system_ && body_ ? system_->simulation().angular_velocity(body_) : pending_angular_velocity_;
}

void RigidBody::set_angular_velocity(glm::vec3 velocity) {
  if (system_ && body_)
    system_->simulation().set_angular_velocity(body_, velocity);
  else if (!def_.kinematic)
    pending_angular_velocity_ = velocity;
}

void RigidBody::add_acceleration(glm::vec3 acceleration) {
  if (def_.kinematic) return;
  // Held as a force so it shares one sum with add_force: 3 m/s^2 on a 2 kg body adds 6 N.
  if (system_ && body_)
    system_->simulation().add_acceleration(body_, acceleration);
  else
    pending_force_ += acceleration * def_.mass;
}

void RigidBody::add_force(glm::vec3 force) {
  if (def_.kinematic) return;
  if (system_ && body_)
    system_->simulation().add_force(body_, force);
  else
    pending_force_ += force;
}

}  // namespace engine
