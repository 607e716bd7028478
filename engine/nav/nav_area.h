#pragma once
// How the scene's navmesh is built: the voxel size and the walker it is made for. One per scene; the
// geometry comes from the scene's NavMeshBox components. Without a surface the defaults apply.
#include "engine/behaviour/component.h"
#include "engine/nav/nav_mesh_builder.h"

namespace engine {

class NavArea : public Component {
  MALLCART_COMPONENT(NavArea)

 public:
  float voxel_size = 0.25f;   // [m] horizontal detail; finer is slower to build
  float voxel_height = 0.1f;  // [m]
  int tile_size = 128;        // [voxels] side of a build tile
  float agent_radius = 0.5f;  // [m] clearance kept from walls and obstacles
  float agent_height = 2.0f;  // [m] headroom needed
  float agent_climb = 0.4f;   // [m] highest walkable step
  float agent_slope = 45.0f;  // [degrees] steepest walkable slope

  NavMeshSettings settings() const;

  void on_enable() override;
  void on_disable() override;
};

}  // namespace engine
