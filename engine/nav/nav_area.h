#pragma once
// How the scene's navmesh is built: the voxel size and the walker it is made for. One per scene; the
// geometry comes from the scene's NavMeshBox components. Without a surface the defaults apply.
#include "engine/nav/nav_mesh_builder.h"
#include "engine/scene/component.h"

namespace engine {

class NavArea : public Component {
  MALLCART_COMPONENT(NavArea)

 public:
  // What the navmesh of the scene is built with. A scene file sets "voxel_size" (cell_size),
  // "voxel_height" (cell_height), "tile_size", "agent_radius", "agent_height", "agent_climb"
  // (agent_max_climb) and "agent_slope" (agent_max_slope).
  NavMeshSettings settings;

  void on_enable() override;
  void on_disable() override;
};

}  // namespace engine
