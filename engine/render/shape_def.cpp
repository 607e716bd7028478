#include "engine/render/shape_def.h"

#include "engine/render/mesh_shapes.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <utility>
#include <vector>

namespace engine {
namespace {

bool positive(float v) { return std::isfinite(v) && v > 0.0f; }

// A round shape's coarser copies halve its segments each time, down to 4 around: 12 gives 6 and 4, 24
// gives 12 and 6. Below 4 a sphere loses its volume and a cylinder its flat sides.
constexpr int kCoarseCopies = 2;
constexpr int kFewestSegments = 4;

std::vector<int> coarse_segments(int segments) {
  std::vector<int> out;
  for (int i = 0, last = segments; i < kCoarseCopies; ++i) {
    const int fewer = std::max(kFewestSegments, last / 2);
    if (fewer >= last) break;
    out.push_back(last = fewer);
  }
  return out;
}

int capsule_rings(int segments) { return std::max(2, segments / 4); }
int sphere_rings(int segments) { return std::max(3, segments / 2); }

// How far a regular polygon of `sides` corners must reach out to cover the area of the circle it stands for.
// A coarse copy with its corners on the true surface looks smaller than the full mesh (a six-sided ball 30 %
// less area), and would shrink on screen as it took over; pushed out by this, it keeps its size.
float covering_scale(int sides) {
  constexpr float kTwoPi = 6.28318531f;
  return std::sqrt(kTwoPi / (float(sides) * std::sin(kTwoPi / float(sides))));
}

// Pushes a coarse copy of `def` out to the full shape's area: around the axis by its segments, and along
// it by the profile its rings give (a sphere's whole outline, a capsule's two caps past the straight body).
void cover_full_area(MeshData& mesh, const ShapeDef& def) {
  const float around = covering_scale(def.segments);
  const float half_body = std::max(def.height * 0.5f - def.radius, 0.0f);
  const float along = def.shape == ShapeDef::Shape::Sphere ? covering_scale(2 * sphere_rings(def.segments))
                      : def.shape == ShapeDef::Shape::Capsule
                          ? covering_scale(4 * capsule_rings(def.segments))
                          : 1.0f;
  for (glm::vec3& p : mesh.positions) {
    p.x *= around;
    p.z *= around;
    if (def.shape == ShapeDef::Shape::Sphere) {
      p.y *= along;
    } else if (def.shape == ShapeDef::Shape::Capsule && std::abs(p.y) > half_body) {
      const float end = std::copysign(half_body, p.y);
      p.y = end + (p.y - end) * along;
    }
  }
}

bool round_shape(ShapeDef::Shape shape) {
  return shape == ShapeDef::Shape::Cylinder || shape == ShapeDef::Shape::Capsule ||
         shape == ShapeDef::Shape::Sphere;
}

// `def` built at its size, with its coarser copies when it is round; `def` must be valid.
MeshData build_with_copies(const ShapeDef& def) {
  MeshData mesh = build_shape(def).value();
  if (!round_shape(def.shape)) return mesh;
  for (const int segments : coarse_segments(def.segments)) {
    ShapeDef coarse = def;
    coarse.segments = segments;
    MeshData copy = build_shape(coarse).value();
    cover_full_area(copy, coarse);
    mesh.coarser.push_back(std::make_shared<const MeshData>(std::move(copy)));
  }
  return mesh;
}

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
    case S::Capsule:
      return make_capsule(def.radius, def.height, def.segments, capsule_rings(def.segments));
    case S::Sphere:
      return make_sphere(def.radius, def.segments, sphere_rings(def.segments));
    case S::Extrusion:
      return make_extrusion(def.outline, def.height);
  }
  return Error{"", "", "unknown shape"};
}

Result<DrawableShape> drawable_shape(const ShapeDef& def) {
  using S = ShapeDef::Shape;
  if (std::string why = check_shape(def); !why.empty()) return Error{"", "", std::move(why)};
  if (def.shape == S::Capsule || def.shape == S::Extrusion) {
    return DrawableShape{std::make_shared<const MeshData>(build_with_copies(def)), glm::vec3(1.0f)};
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
    unit = std::make_shared<const MeshData>(build_with_copies(unit_def));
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
