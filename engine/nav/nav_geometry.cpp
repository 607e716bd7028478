/*
 * Gathers the input of a navmesh build: boxes and planes become world-space triangles in shared
 * vertex and index lists, and obstacle boxes become a convex ground footprint with a height range.
 * The add methods check nothing themselves; validate() reports the first problem in the collected
 * data. hash() condenses all of it into one number for comparing inputs.
 */
#include "engine/nav/nav_geometry.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "engine/nav/nav_hash.h"

namespace engine {
namespace {

glm::vec3 transform_point(const glm::mat4& m, glm::vec3 p) { return glm::vec3(m * glm::vec4(p, 1.0f)); }

// The bits of the index pick the signs, so corner 5 is +x, -y, +z. The quad table in add_box()
// depends on this order.
std::array<glm::vec3, 8> box_corners(const glm::mat4& transform, glm::vec3 center, glm::vec3 size) {
  const glm::vec3 h = size * 0.5f;
  std::array<glm::vec3, 8> out{};
  for (int i = 0; i < 8; ++i) {
    const glm::vec3 local(i & 1 ? h.x : -h.x, i & 2 ? h.y : -h.y, i & 4 ? h.z : -h.z);
    out[static_cast<std::size_t>(i)] = transform_point(transform, center + local);
  }
  return out;
}

// Positive when o, a, b turn counterclockwise with x to the right and y up, 0 when they lie on one
// line.
float cross2(glm::vec2 o, glm::vec2 a, glm::vec2 b) { return (a.x - o.x) * (b.y - o.y) - (a.y - o.y) * (b.x - o.x); }

// Andrew's monotone chain; drops collinear points so the carve polygon stays strictly convex.
std::vector<glm::vec2> convex_hull(std::vector<glm::vec2> pts) {
  std::sort(pts.begin(), pts.end(), [](glm::vec2 a, glm::vec2 b) { return a.x < b.x || (a.x == b.x && a.y < b.y); });
  // An upright box drops its eight corners onto four ground points, each twice. Sorting has put
  // equal points side by side, as unique() needs.
  pts.erase(std::unique(pts.begin(), pts.end()), pts.end());
  // Too few points for a polygon are returned as they are; validate() rejects such a footprint.
  if (pts.size() < 3) return pts;
  std::vector<glm::vec2> hull(2 * pts.size());
  std::size_t k = 0;
  // Builds the lower chain from left to right, dropping the last point while it makes no left
  // turn.
  for (const glm::vec2 p : pts) {
    while (k >= 2 && cross2(hull[k - 2], hull[k - 1], p) <= 0.0f) --k;
    hull[k++] = p;
  }
  // Walks back for the upper chain, starting at the second to last point since the last is already
  // in. `lower` keeps the finished lower chain from being popped.
  for (std::size_t i = pts.size() - 1, lower = k + 1; i-- > 0;) {
    while (k >= lower && cross2(hull[k - 2], hull[k - 1], pts[i]) <= 0.0f) --k;
    hull[k++] = pts[i];
  }
  // The walk ends on the point it started from, so that repeat is cut off. A unit square leaves k
  // = 5 and gives 4 points.
  hull.resize(k - 1);
  return hull;
}

bool finite(glm::vec3 v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

}  // namespace

void NavGeometry::add_box(const glm::mat4& transform, glm::vec3 center, glm::vec3 size) {
  const auto c = box_corners(transform, center, size);
  // Taken before the corners are appended, so the indices refer to this box's own vertices.
  const auto base = static_cast<std::uint32_t>(vertices.size());
  vertices.insert(vertices.end(), c.begin(), c.end());
  // Corner bits: 1 = +x, 2 = +y, 4 = +z. Each quad is listed so (b - a) x (c - a) points out of the box.
  static constexpr std::uint32_t kQuads[6][4] = {
      {2, 6, 7, 3},  // +y
      {0, 1, 5, 4},  // -y
      {1, 3, 7, 5},  // +x
      {0, 4, 6, 2},  // -x
      {4, 5, 7, 6},  // +z
      {0, 2, 3, 1},  // -z
  };
  for (const auto& q : kQuads) {
    // Splits each quad along its first and third corner, keeping the winding: 12 triangles, 36
    // indices per box.
    for (const std::uint32_t i : {q[0], q[1], q[2], q[0], q[2], q[3]}) indices.push_back(base + i);
  }
}

void NavGeometry::add_plane(const glm::mat4& transform, glm::vec3 center, glm::vec2 size) {
  const glm::vec2 h = size * 0.5f;
  const auto base = static_cast<std::uint32_t>(vertices.size());
  vertices.push_back(transform_point(transform, center + glm::vec3(-h.x, 0.0f, -h.y)));
  vertices.push_back(transform_point(transform, center + glm::vec3(h.x, 0.0f, -h.y)));
  vertices.push_back(transform_point(transform, center + glm::vec3(h.x, 0.0f, h.y)));
  vertices.push_back(transform_point(transform, center + glm::vec3(-h.x, 0.0f, h.y)));
  // This winding makes the normals point to +y before the transform.
  for (const std::uint32_t i : {0u, 3u, 2u, 0u, 2u, 1u}) indices.push_back(base + i);
}

void NavGeometry::add_obstacle_box(const glm::mat4& transform, glm::vec3 center, glm::vec3 size) {
  const auto c = box_corners(transform, center, size);
  NavObstacle o;
  o.min_y = c[0].y;
  o.max_y = c[0].y;
  std::vector<glm::vec2> ground;
  for (const glm::vec3 p : c) {
    o.min_y = std::min(o.min_y, p.y);
    o.max_y = std::max(o.max_y, p.y);
    ground.emplace_back(p.x, p.z);
  }
  // Hulling all eight corners makes a tilted box cover its whole shadow on the ground, not just
  // its base.
  o.footprint = convex_hull(std::move(ground));
  obstacles.push_back(std::move(o));
}

// An empty string means the geometry is valid.
std::string NavGeometry::validate() const {
  if (indices.size() % 3 != 0) {
    return "index count " + std::to_string(indices.size()) + " is not a multiple of 3";
  }
  for (std::size_t i = 0; i < vertices.size(); ++i) {
    if (!finite(vertices[i])) return "vertex " + std::to_string(i) + " is not finite";
  }
  for (std::size_t i = 0; i < indices.size(); ++i) {
    if (indices[i] >= vertices.size()) {
      return "index " + std::to_string(i) + " (" + std::to_string(indices[i]) + ") is past the " +
             std::to_string(vertices.size()) + " vertices";
    }
  }
  for (std::size_t i = 0; i < obstacles.size(); ++i) {
    const NavObstacle& o = obstacles[i];
    const std::string name = "obstacle " + std::to_string(i);
    if (o.footprint.size() < 3) return name + " has a footprint of fewer than 3 points";
    for (const glm::vec2 p : o.footprint) {
      if (!std::isfinite(p.x) || !std::isfinite(p.y)) return name + " has a non-finite footprint point";
    }
    if (!std::isfinite(o.min_y) || !std::isfinite(o.max_y) || !(o.min_y < o.max_y)) {
      return name + " needs finite min_y < max_y";
    }
  }
  return {};
}

std::uint64_t NavGeometry::hash() const {
  nav_detail::Fnv1a h;
  // Each count goes in ahead of its data, so moving a value from one list to the next changes the
  // hash. The order of adding matters too.
  h.value(vertices.size());
  h.bytes(vertices.data(), vertices.size() * sizeof(glm::vec3));
  h.value(indices.size());
  h.bytes(indices.data(), indices.size() * sizeof(std::uint32_t));
  h.value(obstacles.size());
  // Hashed field by field, because the raw bytes of an obstacle would include the footprint
  // vector's pointers.
  for (const NavObstacle& o : obstacles) {
    h.value(o.footprint.size());
    h.bytes(o.footprint.data(), o.footprint.size() * sizeof(glm::vec2));
    h.value(o.min_y);
    h.value(o.max_y);
  }
  return h.digest();
}

}  // namespace engine
