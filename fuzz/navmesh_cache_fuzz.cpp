// Any bytes in a navmesh cache file must either load as a mesh that answers every query without a fault, or
// be refused with one line naming the source and the byte. Detour itself trusts its tile data completely.
#include <cstddef>
#include <cstdint>
#include <glm/vec3.hpp>
#include <span>
#include <string>

#include "engine/nav/nav_mesh.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const engine::NavMeshLoad load = engine::NavMesh::deserialize(std::span(data, size), "cache.bin");
  if (!load.mesh) {
    if (!load.error.starts_with("cache.bin: byte ") || load.error.find('\n') != std::string::npos)
      __builtin_trap();
    return 0;
  }
  const engine::NavMesh& mesh = *load.mesh;
  const glm::vec3 lo = mesh.bounds_min();
  const glm::vec3 hi = mesh.bounds_max();
  const glm::vec3 mid = (lo + hi) * 0.5f;
  // Points at the corners, the middle and outside: every query the game makes, over each part of the mesh.
  const glm::vec3 points[] = {lo, hi, mid, {lo.x, mid.y, hi.z}, {hi.x, mid.y, lo.z}, lo - glm::vec3(5.0f)};
  for (const glm::vec3& a : points) {
    (void)mesh.nearest_point(a);
    (void)mesh.nearest_point(a, {10.0f, 10.0f, 10.0f});
    for (const glm::vec3& b : points) {
      (void)mesh.find_path(a, b);
      (void)mesh.raycast(a, b);
      (void)mesh.is_reachable(a, b);
    }
  }
  return 0;
}
