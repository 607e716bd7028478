#pragma once

// Internal to engine_nav: the Detour objects behind NavMesh, shared by the builder and the crowd.
#include <memory>
#include <vector>

#include <DetourNavMesh.h>
#include <DetourNavMeshQuery.h>

#include "engine/nav/nav_mesh.h"

namespace engine {

struct NavMesh::Impl {
  struct FreeMesh {
    void operator()(dtNavMesh* m) const { dtFreeNavMesh(m); }
  };
  struct FreeQuery {
    void operator()(dtNavMeshQuery* q) const { dtFreeNavMeshQuery(q); }
  };

  // Search nodes for one path query; bounds the effort of a search that cannot reach its goal.
  static constexpr int kMaxSearchNodes = 8192;
  static constexpr int kMaxPathPolys = 2048;
  static constexpr int kMaxCorners = 512;

  std::unique_ptr<dtNavMesh, FreeMesh> mesh;
  std::unique_ptr<dtNavMeshQuery, FreeQuery> query;
  dtQueryFilter filter;
  std::vector<std::vector<int>> islands;  // [tile index][poly index] -> connected part
  int island_total = 0;
  int polygons = 0;
  float bmin[3] = {0, 0, 0};
  float bmax[3] = {0, 0, 0};

  // Takes ownership of a mesh whose tiles are all added; prepares the query and connectivity.
  // Returns false when the query cannot be set up.
  bool finish(dtNavMesh* built);
  int island_of(dtPolyRef ref) const;
  // Closest polygon to p within half extents; 0 if none. Writes the closest point when found.
  dtPolyRef locate(const float* p, const float* half_extents, float* nearest) const;
};

struct NavMeshAccess {
  static std::unique_ptr<NavMesh> create(std::unique_ptr<NavMesh::Impl> impl) {
    return std::unique_ptr<NavMesh>(new NavMesh(std::move(impl)));
  }
};

}  // namespace engine
