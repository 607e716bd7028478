#pragma once
// PhysicsWorld: the rigid-body simulation behind the scene components. Bodies are built from BodyDef and named
// by BodyId / ShapeId handles. step(dt) advances one fixed step; the caller decides how many steps a frame takes.
//
// After each step the world compares the overlapping pairs with those of the previous step and queues events:
//   trigger_enter  first step a trigger shape and a solid shape overlap
//   trigger_stay   every later step while they still overlap
//   trigger_exit   first step they no longer overlap - or at once, when either shape or body is removed or
//                  disabled, so no pair outlives its shapes
//   contact_enter  first step two solid shapes touch (at least one of them dynamic); again after they part
// Exactly one of enter / stay / exit is queued per trigger pair and step: exits first, then enters and stays,
// then contacts, each in handle order so a run is reproducible. Triggers do not sense other triggers, two
// bodies that are both static sense nothing, and bodies whose CollisionFilters keep them apart never pair. take_events() hands the queue over.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/physics/body_def.h"
#include "engine/base/error.h"

namespace engine {

enum class PhysicsEventKind { trigger_enter, trigger_stay, trigger_exit, contact_enter };

// For trigger events `a` is the trigger shape and `b` the solid one; for contacts the order is handle order.
struct PhysicsEvent {
  PhysicsEventKind kind;
  ShapeId a, b;
  BodyId body_a, body_b;
  std::uint64_t user_a = 0, user_b = 0;  // the shapes' user_data, still readable after they are removed
};

struct RayHit {
  BodyId body;
  ShapeId shape;
  std::uint64_t user_data = 0;
  glm::vec3 point{0.0f};
  glm::vec3 normal{0.0f};
  float distance = 0.0f;
};

struct BodyPose {
  glm::vec3 position{0.0f};
  glm::quat rotation{1.0f, 0.0f, 0.0f, 0.0f};
};

struct PhysicsQuery {
  bool include_sensors = false;
  BodyId ignore;              // hits on this body are skipped
  bool skip_dynamic = false;  // and on every dynamic body
};

// What the last step saw: pairs of bodies whose bounds overlap, and the trigger and solid pairs that overlap.
struct PhysicsStats {
  std::size_t bounds_pairs = 0;
  std::size_t trigger_pairs = 0;
  std::size_t contact_pairs = 0;
};

class PhysicsWorld {
 public:
  explicit PhysicsWorld(glm::vec3 gravity = {0.0f, -9.81f, 0.0f});
  ~PhysicsWorld();
  PhysicsWorld(const PhysicsWorld&) = delete;
  PhysicsWorld& operator=(const PhysicsWorld&) = delete;

  // An error when the definition cannot be built (bad mesh, a mesh beside other shapes, non-finite numbers);
  // its place is the shape at fault ("shape 2") when one is. A body carrying a mesh never becomes dynamic:
  // given mass it moves as kinematic.
  Result<BodyId> create_body(const BodyDef& def);
  // Removes the body and its shapes; trigger pairs they were part of are exited at once.
  void remove(BodyId body);
  bool valid(BodyId body) const;
  bool valid(ShapeId shape) const;
  std::size_t body_count() const;
  glm::vec3 gravity() const;

  // Shapes of a body. Removing one moves the last shape into its place.
  Result<ShapeId> add_shape(BodyId body, const CollisionShapeDef& def);
  void remove_shape(ShapeId shape);
  std::vector<ShapeId> shapes(BodyId body) const;
  BodyId body_of(ShapeId shape) const;
  std::uint64_t user_data(ShapeId shape) const;
  void set_shape_pose(ShapeId shape, glm::vec3 offset, glm::quat rotation);

  // A disabled body keeps its settings but takes no part in simulation, events or queries; its pairs exit.
  void set_enabled(BodyId body, bool enabled);
  bool enabled(BodyId body) const;

  // Which bodies this one may pair with (see CollisionFilter). Pairs it may no longer be in exit at the next step.
  void set_filter(BodyId body, const CollisionFilter& filter);
  CollisionFilter filter(BodyId body) const;

  BodyMotion motion(BodyId body) const;
  bool is_sensor(BodyId body) const;
  // Kinematic bodies stop at once and then follow set_pose only. Leaving kinematic makes the body dynamic when
  // it has mass, static otherwise; it starts at rest.
  void set_kinematic(BodyId body, bool kinematic);
  float mass(BodyId body) const;
  void set_mass(BodyId body, float mass);  // kg [> 0 for a dynamic body; 0 makes a non-kinematic body static]
  void set_use_gravity(BodyId body, bool gravity);
  void set_locks(BodyId body, glm::bvec3 lock_position, glm::bvec3 lock_rotation);
  void set_damping(BodyId body, float linear, float angular);

  BodyPose pose(BodyId body) const;
  // Teleports the body; kinematic bodies moved this way push dynamic ones with the implied velocity.
  void set_pose(BodyId body, glm::vec3 position, glm::quat rotation);
  glm::vec3 velocity(BodyId body) const;  // m/s
  void set_velocity(BodyId body, glm::vec3 velocity);
  glm::vec3 angular_velocity(BodyId body) const;  // rad/s
  void set_angular_velocity(BodyId body, glm::vec3 velocity);
  // m/s^2, independent of mass, summed until the next step and applied over it. Ignored unless dynamic.
  void add_acceleration(BodyId body, glm::vec3 acceleration);
  void add_force(BodyId body, glm::vec3 force);  // N, likewise

  // One step of dt game seconds.
  void step(double dt);
  std::vector<PhysicsEvent> take_events();
  // The same into `into` (emptied first), whose storage the world keeps for the next events: a caller that
  // takes events every step this way allocates nothing for them.
  void take_events(std::vector<PhysicsEvent>& into);
  PhysicsStats stats() const;
  bool has_events() const;

  // The closest hit along the ray within max_distance, solid shapes only unless asked.
  std::optional<RayHit> raycast(glm::vec3 origin, glm::vec3 direction, float max_distance,
                                const PhysicsQuery& query = {}) const;
  // Shapes overlapping the sphere, each once, in handle order.
  std::vector<ShapeId> overlap_sphere(glm::vec3 center, float radius, const PhysicsQuery& query = {}) const;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace engine
