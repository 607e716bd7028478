#pragma once
// PhysicsSystem: runs the PhysicsWorld for the scene's RigidBody and CollisionShape components. On every
// fixed step, after the components' on_physics_step:
//   1. bodies for components enabled since the last step are built;
//   2. poses go from the objects to the simulation (static and kinematic bodies follow their objects; a
//   dynamic
//      body whose object was moved by code is teleported);
//   3. the simulation takes one step and dynamic poses are written back to their objects;
//   4. trigger enter / stay / exit and contact enter go to the components of the objects involved.
// Nothing steps while the time scale is 0, so no trigger or contact event arrives then either; a collider
// that is disabled still exits its overlaps at once. While a scene unloads, those exits are not delivered.
//
// install_physics(world) adds the system and registers it as the World's PhysicsSystem and Physics services;
// colliders and bodies in a World without it take no part in any simulation.
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>
#include <memory>
#include <optional>
#include <vector>

#include "engine/base/ref.h"
#include "engine/physics/physics.h"
#include "engine/physics/physics_world.h"
#include "engine/scene/world_system.h"

namespace engine {

class CollisionShape;
class SceneObject;
class RigidBody;
class World;

class PhysicsSystem : public WorldSystem, public Physics {
 public:
  explicit PhysicsSystem(World& world, glm::vec3 gravity = {0.0f, -9.81f, 0.0f});
  ~PhysicsSystem() override;

  PhysicsWorld& simulation() { return sim_; }
  const PhysicsWorld& simulation() const { return sim_; }

  void physics_step(World& world, double dt) override;
  void scene_unloading(World& world) override;
  void scene_loaded(World& world) override;

  std::optional<ObjectHit> raycast(glm::vec3 origin, glm::vec3 direction, float max_distance,
                                   const PhysicsQueryOptions& options = {}) override;
  std::vector<CollisionShape*> overlap_sphere(glm::vec3 center, float radius,
                                              const PhysicsQueryOptions& options = {}) override;
  glm::vec3 gravity() const override { return sim_.gravity(); }

  // Called by the components' hooks.
  void collider_enabled(CollisionShape& collider);
  void collider_disabled(CollisionShape& collider);
  void rigidbody_enabled(RigidBody& body);
  void rigidbody_disabled(RigidBody& body);
  // Pushes changed RigidBody fields to the simulation now.
  void apply_settings(RigidBody& body);
  // Bodies and colliders enabled since the last step; they join the simulation at the next one.
  std::size_t pending_count() const { return pending_bodies_.size() + pending_colliders_.size(); }

 private:
  void flush_pending();
  void create_body(RigidBody& body);
  void attach(CollisionShape& collider);
  void detach(CollisionShape& collider);
  void sync_in(bool for_query);
  void sync_out();
  void deliver_queued();
  void deliver(const PhysicsEvent& event, bool from_step);
  RigidBody* owner_of(const CollisionShape& collider) const;
  PhysicsQuery begin_query(const PhysicsQueryOptions& options);

  World& world_;
  PhysicsWorld sim_;
  std::vector<Ref<RigidBody>> pending_bodies_;
  std::vector<Ref<CollisionShape>> pending_colliders_;
  // A collider in the simulation, the pose it was last given there (a member's relative to its body's object)
  // and the transform clock when that pose was last compared with its object's (0: never). Only a pose that
  // differs is given again: a member is not re-placed in its body's shape whenever the body moves, and a
  // static collider written with the pose it has stays static.
  struct SyncedCollider {
    CollisionShape* collider;
    glm::vec3 position;
    glm::quat rotation;
    std::uint64_t synced_at = 0;
    bool moves = false;  // a body of its own known not to be static (it need not be asked again)
  };
  // A RigidBody with a body, and the transform clock when its pose was last given to the simulation or taken
  // from it: a move made from code after that stamps the object's transform chain later.
  struct SyncedBody {
    RigidBody* body;
    std::uint64_t synced_at;
    std::vector<SyncedCollider> members;  // the solid colliders making up its shape
  };
  SyncedBody* synced_of(const RigidBody& body);
  std::vector<SyncedBody> bodies_;          // in creation order
  std::vector<SyncedCollider> own_bodies_;  // colliders that are a body of their own
  bool unloading_ = false;
  std::uint64_t synced_clock_ = 0;  // transform clock at the last sync_in
  std::vector<PhysicsEvent> step_events_;
};

PhysicsSystem& install_physics(World& world, glm::vec3 gravity = {0.0f, -9.81f, 0.0f});

}  // namespace engine
