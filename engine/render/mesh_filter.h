#pragma once

#include "engine/behaviour/component.h"
#include "engine/render/bounds.h"
#include "engine/render/mesh.h"
#include "engine/render/shape_def.h"

#include <glm/glm.hpp>

namespace engine {

// The mesh of an object: generated from `mesh` (a ShapeDef), or given in code (the combiner's merged mesh).
// Meshes are built on first use and again whenever `mesh` has changed since.
class MeshFilter : public Component {
  MALLCART_COMPONENT(MeshFilter)

 public:
  ShapeDef mesh;

  // The mesh at its real size in this object's space, shared and never modified; null when `mesh` is
  // invalid (logged once). This is what combining and colliders read.
  MeshPtr shared_mesh();
  // Replaces the generated mesh until `mesh` is edited again. Null clears it (nothing is drawn).
  void set_shared_mesh(MeshPtr replacement);

  // What the renderer draws for this filter: a mesh, the matrix from that mesh to this object's space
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
