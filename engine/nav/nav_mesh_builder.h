#pragma once

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>

#include "engine/nav/nav_geometry.h"
#include "engine/nav/nav_mesh.h"

namespace engine {

// How the walkable area is voxelised and which agent it is made for. Defaults suit people in a mall.
struct NavMeshSettings {
  float cell_size = 0.25f;       // [m] horizontal voxel size [Limit: > 0]; smaller is finer and slower
  float cell_height = 0.1f;      // [m] vertical voxel size [Limit: > 0]
  float agent_radius = 0.5f;     // [m] clearance kept from walls and obstacles [Limit: >= 0]
  float agent_height = 2.0f;     // [m] headroom needed [Limit: >= 3 * cell_height]
  float agent_max_climb = 0.4f;  // [m] highest step an agent walks up [Limit: >= 0]
  float agent_max_slope = 45.0f; // [degrees] steepest walkable slope [Limit: 0 - 89]
  int tile_size = 128;           // [cells] side of one tile [Limit: 16 - 1024]
  float min_region_area = 4.0f;  // [m^2] smaller disconnected patches are dropped
  float max_edge_length = 12.0f; // [m] longest polygon border edge
  int build_threads = 0;         // tiles built in parallel; 0 = one per core, at most 8

  std::string validate() const;  // empty when usable, otherwise the first bad field
  std::uint64_t hash() const;    // of every value that changes the built mesh
};

struct NavBuildOptions {
  // When set, built meshes are stored here and reused while geometry and settings stay the same.
  std::filesystem::path cache_dir;
  // When set, the share of tiles built so far [0, 1] is stored here as they finish (from the build threads).
  std::atomic<float>* progress = nullptr;
};

struct NavBuildResult {
  std::unique_ptr<NavMesh> mesh;  // empty on failure
  std::string error;              // why the build failed
  std::string note;               // why a cache image was not used or not written (the build still succeeded)
  bool from_cache = false;
  double milliseconds = 0.0;      // wall time of the whole call
  std::uint64_t key = 0;          // cache key: geometry and settings
};

class NavMeshBuilder {
 public:
  static NavBuildResult build(const NavGeometry& geometry, const NavMeshSettings& settings,
                              const NavBuildOptions& options = {});
  // Where build() keeps the image for `key` inside `cache_dir`.
  static std::filesystem::path cache_file(const std::filesystem::path& cache_dir, std::uint64_t key);
};

}  // namespace engine
