#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include <glm/vec3.hpp>

namespace engine {

enum class NavPathStatus {
  none,      // no destination
  pending,   // a path is still being computed
  complete,  // the path ends at the destination
  partial,   // the destination cannot be reached; the path ends at the closest reachable point
  failed,    // no path at all (start or destination off the mesh)
};

struct NavPath {
  NavPathStatus status = NavPathStatus::failed;
  std::vector<glm::vec3> corners;  // start first, end last; straight segments between them
  float length() const;
};

struct NavRaycastHit {
  bool hit = false;        // false: the segment runs on the mesh to its end
  float fraction = 1.0f;   // of from -> to where the ray left the mesh [0, 1]
  glm::vec3 position{};    // where the ray stopped
  glm::vec3 normal{};      // of the wall that was hit (horizontal), zero when nothing was hit
};

class NavMesh;
struct NavMeshLoad {
  std::unique_ptr<NavMesh> mesh;  // empty on failure
  std::string error;               // names the source and the byte offset
};

// A built navigation mesh and its queries. Queries share one search state: use from one thread.
class NavMesh {
 public:
  // [m] half size of the box searched around a point when it is matched to the mesh.
  static constexpr glm::vec3 kDefaultSearchExtents{2.0f, 4.0f, 2.0f};

  ~NavMesh();
  NavMesh(const NavMesh&) = delete;
  NavMesh& operator=(const NavMesh&) = delete;

  std::optional<glm::vec3> nearest_point(glm::vec3 p, glm::vec3 half_extents = kDefaultSearchExtents) const;
  // Straight-path corners from `from` to `to` (both matched to the mesh first). Search effort is bounded by
  // a fixed node pool, so an unreachable or far destination ends as `partial`, never as a long stall.
  NavPath find_path(glm::vec3 from, glm::vec3 to) const;
  // Walks the surface from `from` toward `to` and reports where it leaves the walkable area.
  NavRaycastHit raycast(glm::vec3 from, glm::vec3 to) const;
  // A point matched to the mesh once, for several walks that start there (polygon 0: off the mesh).
  struct Start {
    std::uint64_t polygon = 0;
    glm::vec3 on{0.0f};
  };
  Start locate_start(glm::vec3 from) const;
  // raycast(from, to).hit, from a start located before, without working out where the walk stopped.
  bool leaves_mesh(const Start& from, glm::vec3 to) const;
  // True when both points lie on the same connected part of the mesh. Constant time after the lookups.
  bool is_reachable(glm::vec3 from, glm::vec3 to) const;

  int tile_count() const;
  int polygon_count() const;
  int island_count() const;  // connected parts of the mesh
  glm::vec3 bounds_min() const;
  glm::vec3 bounds_max() const;

  // A self-checking binary image of the mesh; `key` is stored so a cache can tell stale images apart.
  std::vector<std::uint8_t> serialize(std::uint64_t key) const;
  // Reads an image written by serialize(). With `expected_key`, an image with another key is refused.
  static NavMeshLoad deserialize(std::span<const std::uint8_t> bytes, std::string_view source,
                                 std::optional<std::uint64_t> expected_key = std::nullopt);

  struct Impl;
  Impl& impl() const { return *impl_; }

 private:
  explicit NavMesh(std::unique_ptr<Impl> impl);
  friend struct NavMeshAccess;
  std::unique_ptr<Impl> impl_;
};

}  // namespace engine
