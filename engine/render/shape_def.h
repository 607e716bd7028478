#pragma once

#include <glm/glm.hpp>
#include <optional>
#include <string>
#include <vector>

#include "engine/render/mesh.h"
#include "engine/base/error.h"

namespace engine {

// A generated mesh as a scene file describes it (the "mesh" field of Model). Sizes in metres.
//   {"shape": "Box", "size": [x, y, z]}           {"shape": "Plane", "size": [x, z]}
//   {"shape": "Cylinder", "radius": r, "height": h, "segments": n}
//   {"shape": "Capsule", "radius": r, "height": h, "segments": n}   (height includes both caps)
//   {"shape": "Sphere", "radius": r, "segments": n}
//   {"shape": "Extrusion", "outline": [[x, z], ...], "height": h}
struct ShapeDef {
  enum class Shape { Box, Plane, Cylinder, Capsule, Sphere, Extrusion };
  Shape shape = Shape::Box;
  glm::vec3 size{1.0f};  // Box: x, y, z; Plane: x and z (y unused)
  float radius = 0.5f;   // Cylinder, Capsule, Sphere
  float height = 1.0f;   // Cylinder, Capsule, Extrusion
  int segments = 24;     // around round shapes [Limit: 3..128]
  std::vector<glm::vec2> outline;  // Extrusion: (x, z) points of a simple polygon

  bool operator==(const ShapeDef&) const = default;
};

const char* shape_name(ShapeDef::Shape shape);

// Empty when `def` can be built, else what is wrong with it ("radius must be a positive number").
std::string check_shape(const ShapeDef& def);

// The mesh at its real size, or what is wrong with `def`.
Result<MeshData> build_shape(const ShapeDef& def);

// The cheapest way to draw `def`: boxes, planes, cylinders and spheres share one unit mesh per shape (and
// segment count) stretched by `scale`, so every box of the mall goes into one instanced draw; capsules and
// extrusions get their own mesh with scale 1; an error when the def is invalid. The meshes of round shapes
// (cylinder, capsule, sphere) carry coarser copies, the segments halved each time down to 4
// (MeshData::coarser), for drawing them far away; build_shape gives the mesh alone.
struct DrawableShape {
  MeshPtr mesh;
  glm::vec3 scale{1.0f};
};
Result<DrawableShape> drawable_shape(const ShapeDef& def);

}  // namespace engine
