/*
 * Connects collision shapes to the PhysicsSystem and builds the definitions it simulates. Enabling
 * only queues a shape; the system later calls make_shape with the object's world scale, then
 * places the result in a RigidBody or in a body of its own. A failed make_shape is logged there
 * and the shape stays out of the simulation.
 */
#include "engine/physics/collision_shape.h"

#include <algorithm>
#include <cmath>

#include "engine/physics/physics_system.h"
#include "engine/scene/world.h"

namespace engine {

void CollisionShape::on_enable() {
  system_ = world().service<PhysicsSystem>();
  // With no system yet, the shape simply waits: install_physics picks up shapes that were enabled
  // before it ran.
  if (system_) system_->collider_enabled(*this);
}

void CollisionShape::on_disable() {
  if (system_) system_->collider_disabled(*this);
}

void CollisionShape::refresh() {
  if (!system_ || !active_and_enabled()) return;
  // Disabling must come first: collider_enabled queues only shapes that are not in the simulation,
  // so alone it would keep the old shape. Overlaps end here with their exits.
  system_->collider_disabled(*this);
  system_->collider_enabled(*this);
}

namespace {
glm::vec3 abs3(glm::vec3 v) { return {std::fabs(v.x), std::fabs(v.y), std::fabs(v.z)}; }
}  // namespace

Result<CollisionShapeDef> BoxShape::make_shape(glm::vec3 scale) const {
  CollisionShapeDef out = CollisionShapeDef::box(0.5f * abs3(size * scale));
  // PhysicsSystem::sync_in works out center times scale again when a shape moves within its body,
  // so both places must use the same formula.
  out.offset = center * scale;
  return out;
}

Result<CollisionShapeDef> SphereShape::make_shape(glm::vec3 scale) const {
  glm::vec3 s = abs3(scale);
  // A sphere cannot stretch, so the largest axis decides: radius 0.5 with scale (1, -3, 2) gives
  // 1.5.
  CollisionShapeDef out = CollisionShapeDef::sphere(std::fabs(radius) * std::max({s.x, s.y, s.z}));
  out.offset = center * scale;
  return out;
}

Result<CollisionShapeDef> CapsuleShape::make_shape(glm::vec3 scale) const {
  glm::vec3 s = abs3(scale);
  int axis = static_cast<int>(direction);
  float across = axis == 0 ? std::max(s.y, s.z) : axis == 1 ? std::max(s.x, s.z) : std::max(s.x, s.y);
  CollisionShapeDef out =
      CollisionShapeDef::capsule(std::fabs(radius) * across, std::fabs(height) * s[axis], axis);
  out.offset = center * scale;
  return out;
}

Result<CollisionShapeDef> MeshShape::make_shape(glm::vec3 scale) const {
  CollisionMesh from_source;
  const CollisionMesh* source = &mesh;
  if (mesh.empty()) {
    auto* provider = world().service<CollisionMeshSource>();
    if (!provider || !provider->mesh_of(object(), from_source) || from_source.empty())
      return Error{"", "", "MeshShape has no triangles and the object has no mesh to take them from"};
    source = &from_source;
  }
  std::vector<glm::vec3> vertices;
  vertices.reserve(source->vertices.size());
  for (glm::vec3 v : source->vertices) vertices.push_back(v * scale);
  std::vector<std::uint32_t> indices;
  indices.reserve(source->triangles.size());
  for (int i : source->triangles) {
    // Checked before the cast, which would turn -1 into 4294967295.
    if (i < 0) return Error{"", "", "MeshShape triangle index " + std::to_string(i) + " is negative"};
    indices.push_back(static_cast<std::uint32_t>(i));
  }
  CollisionShapeDef out = CollisionShapeDef::mesh(std::move(vertices), std::move(indices));
  out.offset = center * scale;
  return out;
}

}  // namespace engine
