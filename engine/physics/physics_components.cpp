#include "engine/physics/physics_components.h"

#include <string>
#include <utility>

#include "engine/behaviour/registry.h"
#include "engine/physics/collider.h"
#include "engine/physics/rigid_body.h"

namespace engine {

template <>
struct FieldCodec<RigidBodyConstraints> {
  static std::string read(const nlohmann::json& j, RigidBodyConstraints& out, FieldContext& ctx,
                          const std::string& pointer) {
    if (!j.is_array()) return std::string("expected an array of constraint names, got ") + j.type_name();
    out = {};
    for (std::size_t i = 0; i < j.size(); ++i) {
      std::string at = pointer + "/" + std::to_string(i);
      if (!j[i].is_string()) {
        ctx.error(at, std::string("expected a constraint name, got ") + j[i].type_name());
        continue;
      }
      const std::string name = j[i].get<std::string>();
      bool known = true;
      if (name == "FreezePositionX") out.freeze_position.x = true;
      else if (name == "FreezePositionY") out.freeze_position.y = true;
      else if (name == "FreezePositionZ") out.freeze_position.z = true;
      else if (name == "FreezeRotationX") out.freeze_rotation.x = true;
      else if (name == "FreezeRotationY") out.freeze_rotation.y = true;
      else if (name == "FreezeRotationZ") out.freeze_rotation.z = true;
      else if (name == "FreezePosition") out.freeze_position = glm::bvec3(true);
      else if (name == "FreezeRotation") out.freeze_rotation = glm::bvec3(true);
      else if (name == "FreezeAll") out.freeze_position = out.freeze_rotation = glm::bvec3(true);
      else known = false;
      if (!known)
        ctx.error(at, "unknown constraint \"" + name +
                          "\" (one of: FreezePositionX/Y/Z, FreezeRotationX/Y/Z, FreezePosition, FreezeRotation, "
                          "FreezeAll)");
    }
    return {};
  }
};

template <>
struct FieldCodec<CollisionMesh> {
  static std::string read(const nlohmann::json& j, CollisionMesh& out, FieldContext& ctx,
                          const std::string& pointer) {
    if (!j.is_object() || !j.contains("vertices") || !j.contains("triangles"))
      return "expected an object with \"vertices\" and \"triangles\"";
    const auto& vertices = j["vertices"];
    const auto& triangles = j["triangles"];
    if (!vertices.is_array()) return "\"vertices\" is not an array";
    if (!triangles.is_array()) return "\"triangles\" is not an array";
    out = {};
    out.vertices.resize(vertices.size());
    for (std::size_t i = 0; i < vertices.size(); ++i)
      if (std::string err = read_floats(vertices[i], &out.vertices[i].x, 3); !err.empty())
        ctx.error(pointer + "/vertices/" + std::to_string(i), err);
    if (triangles.empty() || triangles.size() % 3 != 0)
      ctx.error(pointer + "/triangles", "expected three vertex indices per triangle and at least one triangle, got " +
                                            std::to_string(triangles.size()) + " indices");
    for (std::size_t i = 0; i < triangles.size(); ++i) {
      const auto& t = triangles[i];
      if (!t.is_number_integer() || t.get<long long>() < 0 ||
          t.get<long long>() >= static_cast<long long>(vertices.size())) {
        ctx.error(pointer + "/triangles/" + std::to_string(i),
                  "expected a vertex index below " + std::to_string(vertices.size()) + ", got " + t.dump());
        continue;
      }
      out.triangles.push_back(t.get<int>());
    }
    return {};
  }
};

namespace {

template <class T>
TypeBuilder<T> add_collider(ComponentRegistry& r, std::string name) {
  auto builder = r.add<T>(std::move(name));
  builder.field("isTrigger", static_cast<bool T::*>(&Collider::isTrigger))
      .field("center", static_cast<glm::vec3 T::*>(&Collider::center));
  return builder;
}

}  // namespace

void register_physics_components(ComponentRegistry& r) {
  r.add<RigidBody>("RigidBody")
      .field("mass", &RigidBody::mass)
      .field("drag", &RigidBody::drag)
      .field("angularDrag", &RigidBody::angularDrag)
      .field("useGravity", &RigidBody::useGravity)
      .field("isKinematic", &RigidBody::isKinematic)
      .field("constraints", &RigidBody::constraints);
  add_collider<BoxCollider>(r, "BoxCollider").field("size", &BoxCollider::size);
  add_collider<SphereCollider>(r, "SphereCollider").field("radius", &SphereCollider::radius);
  add_collider<CapsuleCollider>(r, "CapsuleCollider")
      .field("radius", &CapsuleCollider::radius)
      .field("height", &CapsuleCollider::height)
      .enum_field("direction", &CapsuleCollider::direction,
                  {{"X", CapsuleDirection::x}, {"Y", CapsuleDirection::y}, {"Z", CapsuleDirection::z}});
  add_collider<MeshCollider>(r, "MeshCollider").field("mesh", &MeshCollider::mesh);
}

}  // namespace engine
