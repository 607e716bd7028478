#include "engine/render/shape_def.h"

#include "engine/render/mesh_shapes.h"

#include <cmath>
#include <map>
#include <utility>

namespace engine {
namespace {

bool positive(float v) { return std::isfinite(v) && v > 0.0f; }

}  // namespace

const char* shape_name(ShapeDef::Shape shape) {
  switch (shape) {
    case ShapeDef::Shape::Box: return "Box";
    case ShapeDef::Shape::Plane: return "Plane";
    case ShapeDef::Shape::Cylinder: return "Cylinder";
    case ShapeDef::Shape::Capsule: return "Capsule";
    case ShapeDef::Shape::Sphere: return "Sphere";
    case ShapeDef::Shape::Extrusion: return "Extrusion";
  }
  return "?";
}

std::string check_shape(const ShapeDef& def) {
  using S = ShapeDef::Shape;
  switch (def.shape) {
    case S::Box:
      if (!positive(def.size.x) || !positive(def.size.y) || !positive(def.size.z))
        return "size must be three positive numbers";
      return {};
    case S::Plane:
      if (!positive(def.size.x) || !positive(def.size.z)) return "size must be two positive numbers";
      return {};
    case S::Cylinder:
    case S::Capsule:
    case S::Sphere:
      if (!positive(def.radius)) return "radius must be a positive number";
      if (def.shape != S::Sphere && !positive(def.height)) return "height must be a positive number";
      if (def.segments < 3 || def.segments > 128) return "segments must be from 3 to 128";
      return {};
    case S::Extrusion:
      if (auto made = make_extrusion(def.outline, def.height); !made) return made.error().message;
      return {};
  }
  return "unknown shape";
}

Result<MeshData> build_shape(const ShapeDef& def) {
  using S = ShapeDef::Shape;
  if (std::string why = check_shape(def); !why.empty()) return Error{"", "", std::move(why)};
  switch (def.shape) {
    case S::Box: return make_box(def.size);
    case S::Plane: return make_plane({def.size.x, def.size.z});
    case S::Cylinder: return make_cylinder(def.radius, def.height, def.segments);
    case S::Capsule: return make_capsule(def.radius, def.height, def.segments, std::max(2, def.segments / 4));
    case S::Sphere: return make_sphere(def.radius, def.segments, std::max(3, def.segments / 2));
    case S::Extrusion:
      return make_extrusion(def.outline, def.height);
  }
  return Error{"", "", "unknown shape"};
}

Result<DrawableShape> drawable_shape(const ShapeDef& def) {
  using S = ShapeDef::Shape;
  if (std::string why = check_shape(def); !why.empty()) return Error{"", "", std::move(why)};
  if (def.shape == S::Capsule || def.shape == S::Extrusion) {
    auto mesh = build_shape(def);
    if (!mesh) return mesh.errors();
    return DrawableShape{std::make_shared<const MeshData>(std::move(*mesh)), glm::vec3(1.0f)};
  }
  // Meshes never change once shared, so one per (shape, segments) serves every World of the process.
  static std::map<std::pair<S, int>, MeshPtr> unit_meshes;
  const int segments = def.shape == S::Box || def.shape == S::Plane ? 0 : def.segments;
  MeshPtr& unit = unit_meshes[{def.shape, segments}];
  if (!unit) {
    ShapeDef unit_def = def;
    unit_def.size = glm::vec3(1.0f);
    unit_def.radius = 0.5f;
    unit_def.height = 1.0f;
    // The unit sizes are valid for every shape that shares a unit mesh.
    unit = std::make_shared<const MeshData>(build_shape(unit_def).value());
  }
  switch (def.shape) {
    case S::Box:
      return DrawableShape{unit, def.size};
    case S::Plane:
      return DrawableShape{unit, {def.size.x, 1.0f, def.size.z}};
    case S::Cylinder:
      return DrawableShape{unit, {2 * def.radius, def.height, 2 * def.radius}};
    case S::Sphere:
      return DrawableShape{unit, glm::vec3(2 * def.radius)};
    default:
      return Error{"", "", "unknown shape"};
  }
}

}  // namespace engine
