/*
 * Joins colliders to the world's PhysicsSystem and turns their fields into shape definitions in
 * world units. Enabling looks the system up and reports the collider to it; disabling and
 * refreshing go through the pointer kept from then. The make_shape variants apply the given scale
 * to both size and centre, and the mesh one can fail with a message.
 */
#include "engine/physics/collider.h"

#include <algorithm>
#include <cmath>

#include "engine/physics/physics_system.h"
#include "engine/scene/world.h"

namespace engine {

void Collider::on_enable() {
  system_ = world().service<PhysicsSystem>();
  if (system_) system_->collider_enabled(*this);
}

void Collider::on_disable() {
  if (system_) system_->collider_disabled(*this);
}

void Collider::refresh() {
  // Without a system, or while inactive, there is nothing to rebuild; the fields are read at the
  // next enable.
  if (!system_ || !active_and_enabled()) return;
  system_->collider_disabled(*this);
  system_->collider_enabled(*this);
}

namespace {
glm::vec3 abs3(glm::vec3 v) { return {std::fabs(v.x), std::fabs(v.y), std::fabs(v.z)}; }
}  // namespace

bool BoxCollider::make_shape(glm::vec3 scale, ColliderShapeDef& out, std::string&) const {
  // abs3 keeps the extents positive under a mirroring scale, while the offset below keeps its
  // sign. Size (2, 1, 4) with scale (-1, 2, 1) gives half extents (1, 1, 2).
  out = ColliderShapeDef::box(0.5f * abs3(size * scale));
  out.offset = center * scale;
  return true;
}

bool SphereCollider::make_shape(glm::vec3 scale, ColliderShapeDef& out, std::string&) const {
  glm::vec3 s = abs3(scale);
  out = ColliderShapeDef::sphere(std::fabs(radius) * std::max({s.x, s.y, s.z}));
  out.offset = center * scale;
  return true;
}

bool CapsuleCollider::make_shape(glm::vec3 scale, ColliderShapeDef& out, std::string&) const {
  glm::vec3 s = abs3(scale);
  int axis = static_cast<int>(direction);
  // The radius grows with the larger of the two axes across the capsule, the height with the axis
  // along it.
  float across = axis == 0 ? std::max(s.y, s.z) : axis == 1 ? std::max(s.x, s.z) : std::max(s.x, s.y);
  out = ColliderShapeDef::capsule(std::fabs(radius) * across, std::fabs(height) * s[axis], axis);
  out.offset = center * scale;
  return true;
}

bool MeshCollider::make_shape(glm::vec3 scale, ColliderShapeDef& out, std::string& error) const {
  CollisionMesh from_source;
  const CollisionMesh* source = &mesh;
  if (mesh.empty()) {
    auto* provider = world().service<CollisionMeshSource>();
    if (!provider || !provider->mesh_of(object(), from_source) || from_source.empty()) {
      error = "MeshCollider has no triangles and the object has no mesh to take them from";
      return false;
    }
    // from_source is declared outside the if block because this pointer is read after the block
    // ends.
    source = &from_source;
  }
  std::vector<glm::vec3> vertices;
  vertices.reserve(source->vertices.size());
  for (glm::vec3 v : source->vertices) vertices.push_back(v * scale);
  std::vector<std::uint32_t> indices;
  indices.reserve(source->triangles.size());
  for (int i : source->triangles) {
    if (i < 0) {
      error = "MeshCollider triangle index " + std::to_string(i) + " is negative";
      return false;
    }
    indices.push_back(static_cast<std::uint32_t>(i));
  }
  out = ColliderShapeDef::mesh(std::move(vertices), std::move(indices));
  out.offset = center * scale;
  return true;
}

}  // namespace engine
