#pragma once

#include <glm/gtc/matrix_transform.hpp>

#include "engine/nav/nav_geometry.h"
#include "engine/nav/nav_mesh_builder.h"

namespace nav_test {

inline const glm::mat4 kIdentity{1.0f};

// A 30 m x 30 m floor at y = 0 around the origin, split by a 20 m wall along z at x = 0 (gaps of 5 m at
// both ends), and a separate 10 m x 10 m floor centred at x = 45 that nothing connects to.
inline engine::NavGeometry walled_floor_with_island() {
  engine::NavGeometry g;
  g.add_plane(kIdentity, {0, 0, 0}, {30, 30});
  g.add_obstacle_box(kIdentity, {0, 1, 0}, {1, 2, 20});
  g.add_plane(kIdentity, {45, 0, 0}, {10, 10});
  return g;
}

inline engine::NavGeometry open_floor(float size = 30.0f) {
  engine::NavGeometry g;
  g.add_plane(kIdentity, {0, 0, 0}, {size, size});
  return g;
}

inline std::unique_ptr<engine::NavMesh> build(const engine::NavGeometry& g, engine::NavMeshSettings s = {}) {
  engine::NavBuildResult r = engine::NavMeshBuilder::build(g, s);
  if (!r.mesh) throw std::runtime_error("navmesh build failed: " + r.error);
  return std::move(r.mesh);
}

}  // namespace nav_test
