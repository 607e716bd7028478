/*
 * Reads physics components from JSON: codecs turn axis names, triangle meshes and layer numbers
 * into their structs, and register_physics_components ties field names to members. The codecs
 * share one way of reporting. A returned text refuses the value as a whole, and an empty one means
 * it was read; faults in single elements go to ctx.error with the element's own path, and reading
 * goes on, so one pass can report several.
 */
#include "engine/physics/physics_components.h"

#include <string>
#include <utility>

#include "engine/behaviour/registry.h"
#include "engine/physics/collision_shape.h"
#include "engine/physics/rigid_body.h"

namespace engine {

// Frozen world axes are written as names: "position_x" .. "rotation_z" for one axis, "position" or
// "rotation" for all three, "all" for both.
template <>
struct FieldCodec<FrozenAxes> {
  static std::string read(const nlohmann::json& j, FrozenAxes& out, FieldContext& ctx,
                          const std::string& pointer) {
    if (!j.is_array()) return std::string("expected an array of axis names, got ") + j.type_name();
    // The list replaces the earlier value instead of adding to it, so an empty array frees all
    // axes. Names then add up: ["position_x", "rotation"] locks x movement and all turning, and a
    // repeated name changes nothing.
    out = {};
    for (std::size_t i = 0; i < j.size(); ++i) {
      std::string at = pointer + "/" + std::to_string(i);
      if (!j[i].is_string()) {
        ctx.error(at, std::string("expected an axis name, got ") + j[i].type_name());
        continue;
      }
      const std::string name = j[i].get<std::string>();
      bool known = true;
      if (name == "position_x")
        out.position.x = true;
      else if (name == "position_y")
        out.position.y = true;
      else if (name == "position_z")
        out.position.z = true;
      else if (name == "rotation_x")
        out.rotation.x = true;
      else if (name == "rotation_y")
        out.rotation.y = true;
      else if (name == "rotation_z")
        out.rotation.z = true;
      else if (name == "position")
        out.position = glm::bvec3(true);
      else if (name == "rotation")
        out.rotation = glm::bvec3(true);
      else if (name == "all")
        out.position = out.rotation = glm::bvec3(true);
      else known = false;
      if (!known)
        ctx.error(at, "unknown axis \"" + name +
                          "\" (one of: position_x/y/z, rotation_x/y/z, position, rotation, all)");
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
    // Sized up front so that a vertex that fails to read still holds its slot and the indices
    // after it keep pointing at the right vertices.
    out.vertices.resize(vertices.size());
    // Writes three floats starting at x, which relies on glm::vec3 keeping x, y and z next to each
    // other.
    for (std::size_t i = 0; i < vertices.size(); ++i)
      if (std::string err = read_floats(vertices[i], &out.vertices[i].x, 3); !err.empty())
        ctx.error(pointer + "/vertices/" + std::to_string(i), err);
    // Four indices, for example, are reported here; the loop below still checks them one by one.
    if (triangles.empty() || triangles.size() % 3 != 0)
      ctx.error(pointer + "/triangles", "expected three vertex indices per triangle and at least one triangle, got " +
                                            std::to_string(triangles.size()) + " indices");
    for (std::size_t i = 0; i < triangles.size(); ++i) {
      const auto& t = triangles[i];
      // The type test comes first because get would throw on a string. The range is compared as
      // long long, before narrowing to int, so a huge number cannot wrap into a valid index. With
      // 3 vertices, 0 to 2 pass.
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

// Collision layers are written as their numbers: "layer": 2, "ignored_layers": [1, 2].
namespace {
std::string read_layer(const nlohmann::json& j, int& out) {
  // The range also protects the shifts made from the result: 1u << layer is defined only for 0 to
  // 31. On failure out is left as it was.
  if (!j.is_number_integer() || j.get<long long>() < 0 || j.get<long long>() >= CollisionFilter::kLayers)
    return "expected a layer number from 0 to " + std::to_string(CollisionFilter::kLayers - 1) + ", got " + j.dump();
  out = j.get<int>();
  return {};
}
}  // namespace

template <>
struct FieldCodec<CollisionLayer> {
  static std::string read(const nlohmann::json& j, CollisionLayer& out, FieldContext&, const std::string&) {
    return read_layer(j, out.index);
  }
};

template <>
struct FieldCodec<CollisionLayerSet> {
  static std::string read(const nlohmann::json& j, CollisionLayerSet& out, FieldContext& ctx,
                          const std::string& pointer) {
    if (!j.is_array()) return std::string("expected an array of layer numbers, got ") + j.type_name();
    out = {};
    for (std::size_t i = 0; i < j.size(); ++i) {
      int layer = 0;
      // Layers [1, 2] give bits 2 | 4 = 6. A refused entry adds no bit, and a repeated one sets
      // the same bit again.
      if (std::string err = read_layer(j[i], layer); !err.empty())
        ctx.error(pointer + "/" + std::to_string(i), err);
      else
        out.bits |= 1u << layer;
    }
    return {};
  }
};

namespace {

// Registers a collider type with the fields inherited from CollisionShape, then returns the
// builder so that the caller can chain the type's own fields.
template <class T>
TypeBuilder<T> add_collider(ComponentRegistry& r, std::string name) {
  auto builder = r.add<T>(std::move(name));
  // The address of an inherited member has the base class in its type; the cast makes it a member
  // pointer of T, the type the builder is for.
  builder.field("sensor", static_cast<bool T::*>(&CollisionShape::sensor))
      .field("center", static_cast<glm::vec3 T::*>(&CollisionShape::center))
      .field("layer", static_cast<CollisionLayer T::*>(&CollisionShape::layer))
      .field("ignored_layers", static_cast<CollisionLayerSet T::*>(&CollisionShape::ignored_layers))
      .field("ignore_static", static_cast<bool T::*>(&CollisionShape::ignore_static));
  return builder;
}

}  // namespace

void register_physics_components(ComponentRegistry& r) {
  // These fields land in the BodyDef inside the RigidBody, and "damping" is its linear_damping. A
  // mass of zero or less is accepted here; PhysicsSystem raises it to a small minimum when it uses
  // the value.
  r.add<RigidBody>("RigidBody")
      .field("mass", &RigidBody::def_, &BodyDef::mass)
      .field("damping", &RigidBody::def_, &BodyDef::linear_damping)
      .field("angular_damping", &RigidBody::def_, &BodyDef::angular_damping)
      .field("gravity", &RigidBody::def_, &BodyDef::gravity)
      .field("kinematic", &RigidBody::def_, &BodyDef::kinematic)
      .field("frozen", &RigidBody::def_, &BodyDef::frozen);
  add_collider<BoxShape>(r, "BoxShape").field("size", &BoxShape::size);
  add_collider<SphereShape>(r, "SphereShape").field("radius", &SphereShape::radius);
  // The direction names map to the enum values 0, 1 and 2, which CapsuleShape::make_shape uses
  // directly as the axis index into the scale.
  add_collider<CapsuleShape>(r, "CapsuleShape")
      .field("radius", &CapsuleShape::radius)
      .field("height", &CapsuleShape::height)
      .enum_field("direction", &CapsuleShape::direction,
                  {{"x", CapsuleDirection::x}, {"y", CapsuleDirection::y}, {"z", CapsuleDirection::z}});
  // Leaving "mesh" out keeps it empty, and MeshShape then asks the CollisionMeshSource. An empty
  // "triangles" list written in the file is reported as an error instead.
  add_collider<MeshShape>(r, "MeshShape").field("mesh", &MeshShape::mesh);
}

}  // namespace engine
