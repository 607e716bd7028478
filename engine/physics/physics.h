#pragma once
// Physics: the scene queries behaviours may ask of the World's physics, reached as world.service<Physics>().
// Results point at live components; they stay valid until the end of the frame.
#include <glm/glm.hpp>
#include <optional>
#include <vector>

namespace engine {

class CollisionShape;
class SceneObject;
class RigidBody;

struct ObjectHit {
  CollisionShape* shape = nullptr;
  SceneObject* object = nullptr;  // the shape's object
  RigidBody* body = nullptr;      // the body it belongs to, if any
  glm::vec3 point{0.0f};
  glm::vec3 normal{0.0f};
  float distance = 0.0f;
};

struct PhysicsQueryOptions {
  bool include_sensors = false;
  const RigidBody* ignore = nullptr;  // e.g. a vehicle probing the ground under itself
  // Passes through bodies that move on their own under the simulation, seeing what lies behind them: a
  // camera keeps clear of walls, not of a box rolling past.
  bool skip_dynamic = false;
};

class Physics {
 public:
  virtual ~Physics() = default;
  // The closest collision shape along the ray within max_distance.
  virtual std::optional<ObjectHit> raycast(glm::vec3 origin, glm::vec3 direction, float max_distance,
                                           const PhysicsQueryOptions& options = {}) = 0;
  // The acceleration every body with gravity falls at.
  virtual glm::vec3 gravity() const = 0;
  // Colliders overlapping the sphere, each once.
  virtual std::vector<CollisionShape*> overlap_sphere(glm::vec3 center, float radius,
                                                      const PhysicsQueryOptions& options = {}) = 0;
};

}  // namespace engine
