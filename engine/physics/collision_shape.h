#pragma once
// Colliders give an object a collision shape. A collider whose object (or an ancestor) carries an enabled
// RigidBody belongs to that body: solid colliders become part of its shape, trigger and mesh colliders follow
// it as bodies of their own. Any other collider is static; once its object moves it is moved along as
// kinematic.
//
// Trigger and contact events go to every enabled component of the collider's object and, when the collider
// belongs to a RigidBody on another object, of that object too; `other` is the other collider's object.
// Disabling or destroying a collider ends its overlaps at once, with an exit to both sides.
//
// Collision layers keep colliders that have nothing to say to each other out of the pair search: a collider is
// on one `layer` [0, 31] and ignores the layers in `ignored_layers`; with `ignore_static` it
// never meets a static collider. Two colliders pair only when neither ignores the other. Colliders of one
// object never meet, nor does a collider that is a body of its own (a trigger, a mesh) meet the RigidBody it
// belongs to. Solid colliders that make up a RigidBody's shape put the body on all their layers.
//
// The shape and layer fields are read when the collider is enabled; refresh() re-reads them later.
#include <cstdint>
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>
#include <string>
#include <vector>

#include "engine/base/ref.h"
#include "engine/physics/body_def.h"
#include "engine/base/error.h"
#include "engine/scene/component.h"

namespace engine {

class PhysicsSystem;
class RigidBody;

struct CollisionLayer {
  int index = 0;  // [0, 31]
  std::uint32_t bit() const { return 1u << index; }
};
struct CollisionLayerSet {
  std::uint32_t bits = 0;  // bit i: layer i
};

class CollisionShape : public Component {
 public:
  bool sensor = false;
  glm::vec3 center{0.0f};  // shape centre in the object's frame, before scale
  CollisionLayer layer;
  CollisionLayerSet ignored_layers;
  bool ignore_static = false;

  // The shape in the object's frame with the object's world scale applied, or why the collider cannot make
  // one.
  virtual Result<CollisionShapeDef> make_shape(glm::vec3 scale) const = 0;

  // The RigidBody this collider belongs to, or nullptr for a static collider.
  RigidBody* body() const { return attached_.get(); }
  // Whether the collider is in the simulation now (enabled colliders join at the next physics step or query).
  bool in_simulation() const { return static_cast<bool>(shape_); }
  // The simulation body this collider is alone in (static, trigger or mesh colliders); invalid otherwise.
  BodyId own_body_id() const { return own_body_; }
  void refresh();

  void on_enable() override;
  void on_disable() override;

 private:
  friend class PhysicsSystem;
  PhysicsSystem* system_ = nullptr;
  ShapeId shape_;
  BodyId own_body_;  // set when the collider is a body of its own (static, trigger or mesh)
  Ref<RigidBody> attached_;
};

class BoxShape : public CollisionShape {
  MALLCART_COMPONENT(BoxShape)
 public:
  glm::vec3 size{1.0f};  // full edge lengths, before scale
  Result<CollisionShapeDef> make_shape(glm::vec3 scale) const override;
};

class SphereShape : public CollisionShape {
  MALLCART_COMPONENT(SphereShape)
 public:
  float radius = 0.5f;  // scaled by the largest axis of the object's scale
  Result<CollisionShapeDef> make_shape(glm::vec3 scale) const override;
};

enum class CapsuleDirection { x = 0, y = 1, z = 2 };

class CapsuleShape : public CollisionShape {
  MALLCART_COMPONENT(CapsuleShape)
 public:
  float radius = 0.5f;
  float height = 2.0f;  // end to end, caps included
  CapsuleDirection direction = CapsuleDirection::y;
  Result<CollisionShapeDef> make_shape(glm::vec3 scale) const override;
};

// Triangles in the object's frame: three vertex indices per triangle.
struct CollisionMesh {
  std::vector<glm::vec3> vertices;
  std::vector<int> triangles;
  bool empty() const { return triangles.empty(); }
};

// Supplies the triangles of an object's drawn mesh to a MeshShape that has none of its own. Whoever owns mesh
// data installs one as a World service; physics does not depend on drawing.
class CollisionMeshSource {
 public:
  virtual ~CollisionMeshSource() = default;
  virtual bool mesh_of(const SceneObject& object, CollisionMesh& out) const = 0;
};

// A triangle mesh: static or moved as kinematic, never simulated as a falling body.
class MeshShape : public CollisionShape {
  MALLCART_COMPONENT(MeshShape)
 public:
  CollisionMesh mesh;  // empty: asks the World's CollisionMeshSource
  Result<CollisionShapeDef> make_shape(glm::vec3 scale) const override;
};

}  // namespace engine
