#pragma once
// A box of the scene's walkable geometry, in its object's space (position, rotation and scale apply).
// Solid boxes are ground: their tops are walkable where flat and roomy enough, their sides block. A flat box
// (size.y = 0) is a floor plane. With `carve` the box is an obstacle instead: the walkable area is cut away
// inside it, plus the agent radius around it. Read when the navmesh is built (scene load, or when boxes are
// enabled or disabled); moving a box later does not change the mesh.
#include <glm/vec3.hpp>

#include "engine/scene/component.h"

namespace engine {

struct NavGeometry;

class NavMeshBox : public Component {
  MALLCART_COMPONENT(NavMeshBox)

 public:
  glm::vec3 center{0.0f};  // [m] local
  glm::vec3 size{1.0f};    // [m] local, full extents
  bool carve = false;

  void add_to(NavGeometry& geometry) const;

  void on_enable() override;
  void on_disable() override;
};

}  // namespace engine
