#pragma once
// Plain definitions that PhysicsWorld builds bodies from, and the handles it gives back. No physics library type
// appears here: scene components fill these structs and tests build them directly.
#include <cstdint>
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>
#include <vector>

namespace engine {

// Handle of a body or a shape: slot index plus generation. A handle whose body or shape was removed reads invalid
// (the slot's generation moved on); the default handle is never valid.
template <class Tag>
struct PhysicsHandle {
  std::uint32_t index = 0;
  std::uint32_t generation = 0;

  explicit operator bool() const { return generation != 0; }
  std::uint64_t packed() const { return (std::uint64_t{generation} << 32) | index; }
  friend bool operator==(PhysicsHandle a, PhysicsHandle b) { return a.packed() == b.packed(); }
  friend bool operator<(PhysicsHandle a, PhysicsHandle b) { return a.packed() < b.packed(); }
};
using BodyId = PhysicsHandle<struct BodyTag>;
using ShapeId = PhysicsHandle<struct ShapeTag>;

enum class ShapeType { box, sphere, capsule, mesh };

// One collision shape of a body, posed in the body's frame. Sizes are in world units (scale already applied).
struct CollisionShapeDef {
  ShapeType type = ShapeType::box;
  glm::vec3 half_extents{0.5f};  // box
  float radius = 0.5f;           // sphere, capsule
  float height = 2.0f;           // capsule: end to end along `axis`, caps included [>= 2 * radius]
  int axis = 1;                  // capsule: 0 = x, 1 = y, 2 = z
  // Triangle mesh: three indices per triangle. Only static and kinematic bodies may carry one, alone.
  std::vector<glm::vec3> vertices;
  std::vector<std::uint32_t> indices;
  glm::vec3 offset{0.0f};
  glm::quat rotation{1.0f, 0.0f, 0.0f, 0.0f};
  std::uint64_t user_data = 0;  // handed back in events and queries

  static CollisionShapeDef box(glm::vec3 half_extents) {
    CollisionShapeDef s;
    s.half_extents = half_extents;
    return s;
  }
  static CollisionShapeDef sphere(float radius) {
    CollisionShapeDef s;
    s.type = ShapeType::sphere;
    s.radius = radius;
    return s;
  }
  static CollisionShapeDef capsule(float radius, float height, int axis = 1) {
    CollisionShapeDef s;
    s.type = ShapeType::capsule;
    s.radius = radius;
    s.height = height;
    s.axis = axis;
    return s;
  }
  static CollisionShapeDef mesh(std::vector<glm::vec3> vertices, std::vector<std::uint32_t> indices) {
    CollisionShapeDef s;
    s.type = ShapeType::mesh;
    s.vertices = std::move(vertices);
    s.indices = std::move(indices);
    return s;
  }
};

// Which bodies a body may pair with, beyond the rules of motion and triggers. Two bodies pair only when
// neither ignores a layer the other is on, neither ignores static bodies while the other is static, and they do
// not share an owner. The default filter meets everything: layer 0, nothing ignored, no owner.
struct CollisionFilter {
  static constexpr int kLayers = 32;
  std::uint32_t layer_bit = 1u;       // the layer the body is on, as a bit (layer i: 1 << i)
  std::uint32_t ignored_layers = 0u;  // bit i: never pairs with a body on layer i
  bool ignores_static = false;        // never pairs with a static body
  // Parts of one thing (a sensor and the body it belongs to, two colliders of one object): they never sense
  // or touch each other. 0: no owner.
  std::uint64_t owner = 0;

  bool meets(const CollisionFilter& o) const {
    return (ignored_layers & o.layer_bit) == 0 && (o.ignored_layers & layer_bit) == 0 &&
           (owner == 0 || owner != o.owner);
  }
  friend bool operator==(const CollisionFilter&, const CollisionFilter&) = default;
};

// Frozen world axes: no linear motion along a locked position axis, no turning about a locked rotation axis.
struct FrozenAxes {
  glm::bvec3 position{false};
  glm::bvec3 rotation{false};
  bool operator==(const FrozenAxes&) const = default;
};

// How a body moves: static bodies stay where they are put; kinematic bodies go only where set_pose puts them
// (never by gravity, velocity or acceleration); dynamic bodies are simulated.
enum class BodyMotion { static_body, kinematic, dynamic };

struct BodyDef {
  std::vector<CollisionShapeDef> shapes;
  // kg. A body with mass > 0 that is not kinematic is dynamic; mass 0 and not kinematic is static.
  float mass = 0.0f;
  bool kinematic = false;
  // A trigger takes part in no collision response: it reports overlaps with solid bodies (never with other
  // triggers) as enter / stay / exit.
  bool is_sensor = false;
  bool gravity = true;
  glm::vec3 position{0.0f};
  glm::quat rotation{1.0f, 0.0f, 0.0f, 0.0f};
  glm::vec3 velocity{0.0f};  // m/s, initial, dynamic bodies only
  float friction = 0.5f;
  float restitution = 0.0f;
  float linear_damping = 0.0f;   // fraction of velocity lost per second [0, 1]
  float angular_damping = 0.05f;
  FrozenAxes frozen;
  CollisionFilter filter;

  BodyMotion motion() const {
    if (kinematic) return BodyMotion::kinematic;
    return mass > 0.0f ? BodyMotion::dynamic : BodyMotion::static_body;
  }
};

}  // namespace engine
