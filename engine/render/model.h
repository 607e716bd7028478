#pragma once

#include <glm/glm.hpp>

#include "engine/render/bounds.h"
#include "engine/render/material.h"
#include "engine/render/mesh.h"
#include "engine/render/shape_def.h"
#include "engine/scene/component.h"

namespace engine {

// What an object looks like: its mesh, generated from `mesh` (a ShapeDef) or given in code (the combiner's
// merged mesh), drawn with `material` while the object is active and the component enabled. Meshes are built
// on first use and again whenever `mesh` has changed since. Behaviours edit the material directly (colour,
// texture offset); the next frame shows it.
class Model : public Component {
  MALLCART_COMPONENT(Model)

 public:
  ShapeDef mesh;
  Material material;

  // The mesh at its real size in this object's space, shared and never modified; null when `mesh` is
  // invalid (logged once). This is what combining and colliders read.
  MeshPtr built_mesh();
  // Replaces the generated mesh until `mesh` is edited again. Null clears it (nothing is drawn).
  void replace_mesh(MeshPtr replacement);

  // What the renderer draws for this model: a mesh, the matrix from that mesh to this object's space
  // (primitives share unit meshes stretched to size) and its bounds in this object's space.
  struct Drawable {
    MeshPtr mesh;
    glm::mat4 to_object{1.0f};
    Aabb bounds;
  };
  const Drawable& drawable();

 private:
  void refresh();

  ShapeDef built_;  // the def behind the cached meshes (a bad def is logged once, when it is met)
  bool built_once_ = false;
  MeshPtr real_;  // the real-size mesh; built on demand when drawable_ is a stretched unit mesh
  Drawable drawable_;
};

}  // namespace engine
