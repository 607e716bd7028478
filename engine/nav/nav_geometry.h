#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include <glm/mat4x4.hpp>
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

namespace engine {

// A volume cut out of the walkable area. Agents keep their radius clear of it as they do of walls.
struct NavObstacle {
  std::vector<glm::vec2> footprint;  // convex outline on the ground plane, (x, z) in metres, any winding
  float min_y = 0.0f;                // [m] bottom of the volume
  float max_y = 0.0f;                // [m] top of the volume [Limit: > min_y]
};

// Input of a navmesh build: a triangle soup whose gently sloped faces are walkable (either winding),
// plus obstacle volumes carved out of it. Plain data so scene descriptions and tools fill it the same way.
struct NavGeometry {
  std::vector<glm::vec3> vertices;    // [m] world space
  std::vector<std::uint32_t> indices;  // three per triangle
  std::vector<NavObstacle> obstacles;

  // A solid box (all six faces): its top is walkable ground, its sides block. `transform` places the
  // box's local space; `center` and `size` are in that space.
  void add_box(const glm::mat4& transform, glm::vec3 center, glm::vec3 size);
  // A one-sided quad in the local XZ plane at local height `center.y`, `size` = (x extent, z extent).
  void add_plane(const glm::mat4& transform, glm::vec3 center, glm::vec2 size);
  // An obstacle volume from a (possibly rotated) box; its footprint is the hull of the transformed corners.
  void add_obstacle_box(const glm::mat4& transform, glm::vec3 center, glm::vec3 size);

  bool empty() const { return indices.empty(); }
  std::size_t triangle_count() const { return indices.size() / 3; }

  // Empty when the data can be built from; otherwise the first fault, naming the element.
  std::string validate() const;
  // Stable 64-bit digest of every input value; keys the navmesh cache together with the build settings.
  std::uint64_t hash() const;
};

}  // namespace engine
