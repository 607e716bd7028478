#pragma once
// RigidBody: makes its object a simulated body. The colliders of the object and of its children (down to the
// next RigidBody) are its shape. A dynamic body's pose is written back to the object after every physics
// step; moving the object from code teleports the body. A kinematic body follows its object and is moved by
// nothing else: not by gravity, velocity or added acceleration.
//
// Its definition may be changed at any time through edit_def(); changes take effect at the next physics step
// (set_kinematic at once).
#include <cstdint>
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>
#include <vector>

#include "engine/physics/body_def.h"
#include "engine/scene/component.h"

namespace engine {

class CollisionShape;
class PhysicsSystem;

class ComponentRegistry;
void register_physics_components(ComponentRegistry& registry);

class RigidBody : public Component {
  MALLCART_COMPONENT(RigidBody)
 public:
  // What the body is built from. A scene file sets its motion: "mass" (kg [> 0]; a body lighter than 1 g
  // weighs 1 g), "damping" (linear_damping, fraction of velocity lost per second [0, 1]), "angular_damping",
  // "gravity", "kinematic" and "frozen". Its shapes, pose, velocity and collision filter are taken from the
  // object's colliders and transform when the body is built; what they hold here is not used.
  const BodyDef& def() const { return def_; }
  // For a change, which the simulation takes at the next physics step.
  BodyDef& edit_def() {
    def_changed_ = true;
    return def_;
  }

  bool is_kinematic() const { return def_.kinematic; }
  void set_kinematic(bool on);
  // World units per second. A kinematic body reports the velocity of its last move.
  glm::vec3 velocity() const;
  void set_velocity(glm::vec3 velocity);
  // The velocity as the last physics step began, before that step's contacts were resolved: the speed of
  // impact for a reaction to a contact of that step. Before the first step, the current velocity.
  glm::vec3 velocity_before_step() const { return stepped_ ? velocity_before_step_ : velocity(); }
  glm::vec3 angular_velocity() const;  // rad/s
  void set_angular_velocity(glm::vec3 velocity);
  // m/s^2 whatever the mass (a force of mass * acceleration), summed until the next physics step and applied
  // over it. Ignored while kinematic.
  void add_acceleration(glm::vec3 acceleration);
  void add_force(glm::vec3 force);  // N, likewise

  BodyId body_id() const { return body_; }

  void on_enable() override;
  void on_disable() override;

 private:
  friend class PhysicsSystem;
  friend void register_physics_components(ComponentRegistry& registry);
  BodyDef def_ = [] {
    BodyDef def;
    def.mass = 1.0f;
    return def;
  }();
  bool def_changed_ = false;  // since the simulation was last told
  PhysicsSystem* system_ = nullptr;
  BodyId body_;
  // Held until the body exists (the component was enabled after the last step).
  glm::vec3 pending_velocity_{0.0f}, pending_angular_velocity_{0.0f}, pending_force_{0.0f};
  glm::vec3 velocity_before_step_{0.0f};
  bool stepped_ = false;
};

}  // namespace engine
