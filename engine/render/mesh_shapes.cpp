/*
 * Builds indexed triangle meshes for boxes, planes, round shapes and extruded outlines. The public
 * generators fill a MeshData through shared helpers: flat faces go through add_face, round sides
 * through add_revolution over a top-to-bottom list of Ring rows, and cylinder ends through
 * add_disc. Helpers append to the mesh and count indices from the vertices already there, so parts
 * can be added one after another. make_extrusion cleans and checks its outline first, because its
 * caps and walls rely on counter-clockwise points without repeats.
 */
#include "engine/render/mesh_shapes.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

namespace engine {
namespace {

constexpr float kPi = std::numbers::pi_v<float>;

std::uint32_t add_vertex(MeshData& m, glm::vec3 p, glm::vec3 n, glm::vec2 uv) {
  m.positions.push_back(p);
  m.normals.push_back(n);
  m.uvs.push_back(uv);
  return static_cast<std::uint32_t>(m.positions.size() - 1);
}

void add_quad(MeshData& m, std::uint32_t a, std::uint32_t b, std::uint32_t c, std::uint32_t d) {
  m.indices.insert(m.indices.end(), {a, b, c, a, c, d});
}

// One rectangle centred at `centre` with outward normal n, u along t and v along b, half sizes ht and hb.
// The winding follows n whichever way t and b turn.
void add_face(MeshData& m, glm::vec3 centre, glm::vec3 n, glm::vec3 t, glm::vec3 b, float ht, float hb) {
  const auto a = add_vertex(m, centre - t * ht - b * hb, n, {0, 0});
  const auto bb = add_vertex(m, centre + t * ht - b * hb, n, {1, 0});
  const auto c = add_vertex(m, centre + t * ht + b * hb, n, {1, 1});
  const auto d = add_vertex(m, centre - t * ht + b * hb, n, {0, 1});
  // For the front of a box t is -x and b is y, so their cross product is -z against a normal of
  // +z, and the second order is taken. The wrong order would turn the triangles inward while their
  // normals still pointed out.
  if (glm::dot(glm::cross(t, b), n) > 0.0f) {
    add_quad(m, a, bb, c, d);
  } else {
    add_quad(m, a, d, c, bb);
  }
}

// Rows of a surface of revolution around y: each row is a ring at height y with radius r and the normal
// direction's (horizontal, vertical) parts. Rows run from top to bottom.
struct Ring {
  // A radius of zero or less marks a pole for add_revolution. The normal parts are normalised
  // there, so they need not have unit length.
  float y, radius, normal_h, normal_v, v;
};

void add_revolution(MeshData& m, const std::vector<Ring>& rows, int segments) {
  const auto first = static_cast<std::uint32_t>(m.positions.size());
  // One more column than segments: the last repeats the position of the first but has u = 1
  // instead of 0, so the texture does not run backwards across the closing segment. With 24
  // segments a row has 25 vertices.
  const auto cols = static_cast<std::uint32_t>(segments + 1);
  for (const Ring& row : rows) {
    for (int i = 0; i <= segments; ++i) {
      const float theta = 2.0f * kPi * static_cast<float>(i) / static_cast<float>(segments);
      const glm::vec3 dir(-std::sin(theta), 0.0f, std::cos(theta));
      const glm::vec3 normal = glm::normalize(dir * row.normal_h + glm::vec3(0, row.normal_v, 0));
      add_vertex(m, dir * row.radius + glm::vec3(0, row.y, 0), normal,
                 {static_cast<float>(i) / static_cast<float>(segments), row.v});
    }
  }
  // Each cell between two rows has four corners. With 3 segments and first = 0, cols is 4, and the
  // cell j = 0, i = 0 gets a = 4, b = 5, d = 0 and c = 1. At a pole two corners fall together, so
  // the triangle that uses both is skipped.
  for (std::uint32_t j = 0; j + 1 < rows.size(); ++j) {
    const bool upper_is_point = rows[j].radius <= 0.0f;
    const bool lower_is_point = rows[j + 1].radius <= 0.0f;
    for (std::uint32_t i = 0; i < static_cast<std::uint32_t>(segments); ++i) {
      const std::uint32_t a = first + (j + 1) * cols + i, b = a + 1;  // lower row
      const std::uint32_t d = first + j * cols + i, c = d + 1;        // upper row
      if (!lower_is_point) m.indices.insert(m.indices.end(), {a, c, b});
      if (!upper_is_point) m.indices.insert(m.indices.end(), {a, d, c});
    }
  }
}

void add_disc(MeshData& m, float y, float radius, int segments, bool facing_up) {
  const glm::vec3 n(0, facing_up ? 1.0f : -1.0f, 0);
  const auto centre = add_vertex(m, {0, y, 0}, n, {0.5f, 0.5f});
  const auto first = static_cast<std::uint32_t>(m.positions.size());
  for (int i = 0; i < segments; ++i) {
    const float theta = 2.0f * kPi * static_cast<float>(i) / static_cast<float>(segments);
    const glm::vec3 p(-radius * std::sin(theta), y, radius * std::cos(theta));
    // Multiplying by n.y mirrors v between the ends, so v grows towards +z on the upper disc and
    // towards -z on the lower one, as on the top and bottom of a box.
    add_vertex(m, p, n, {0.5f + p.x / (2 * radius), 0.5f + n.y * p.z / (2 * radius)});
  }
  for (int i = 0; i < segments; ++i) {
    const std::uint32_t a = first + static_cast<std::uint32_t>(i);
    const std::uint32_t b = first + static_cast<std::uint32_t>((i + 1) % segments);
    if (facing_up) {
      m.indices.insert(m.indices.end(), {centre, b, a});
    } else {
      m.indices.insert(m.indices.end(), {centre, a, b});
    }
  }
}

// Rows of a hemisphere-capped or full sphere: angle phi from the top pole, y offset for the row.
std::vector<Ring> sphere_rows(float radius, int rings, float phi_begin, float phi_end, float y_offset) {
  std::vector<Ring> rows;
  for (int j = 0; j <= rings; ++j) {
    const float phi = phi_begin + (phi_end - phi_begin) * static_cast<float>(j) / static_cast<float>(rings);
    // Sine and cosine give both the offset from the centre and the unit normal. The sine at the
    // rounded value of pi is not exactly zero, so pole rows are picked by index; add_revolution
    // could otherwise add slivers there, since it tests radius <= 0.
    const float s = std::sin(phi), c = std::cos(phi);
    // A ring whose radius rounds to zero is the pole: it gets no triangles of its own.
    const float r = (j == 0 && phi_begin == 0.0f) || (j == rings && phi_end == kPi) ? 0.0f : radius * s;
    rows.push_back({y_offset + radius * c, r, s, c, 0.0f});
  }
  return rows;
}

// v runs 1 at the top to 0 at the bottom by distance along the profile.
void assign_profile_v(std::vector<Ring>& rows) {
  std::vector<float> dist(rows.size(), 0.0f);
  for (std::size_t j = 1; j < rows.size(); ++j)
    dist[j] = dist[j - 1] + std::hypot(rows[j].y - rows[j - 1].y, rows[j].radius - rows[j - 1].radius);
  const float total = dist.back() > 0.0f ? dist.back() : 1.0f;
  for (std::size_t j = 0; j < rows.size(); ++j) rows[j].v = 1.0f - dist[j] / total;
}

float cross2(glm::vec2 a, glm::vec2 b) { return a.x * b.y - a.y * b.x; }

// Holds only for a counter-clockwise triangle, which triangulate ensures by passing over reflex
// corners first. Points on an edge count as inside, so they block an ear too.
bool point_in_triangle(glm::vec2 p, glm::vec2 a, glm::vec2 b, glm::vec2 c) {
  return cross2(b - a, p - a) >= 0.0f && cross2(c - b, p - b) >= 0.0f && cross2(a - c, p - c) >= 0.0f;
}

// The ends of each segment must lie strictly on opposite sides of the other. For (0,0)-(2,2) and
// (0,2)-(2,0) the four values are 4, -4, -4 and 4, so they cross; a mere touch gives a zero and
// does not count.
bool segments_cross(glm::vec2 a, glm::vec2 b, glm::vec2 c, glm::vec2 d) {
  const float d1 = cross2(b - a, c - a), d2 = cross2(b - a, d - a);
  const float d3 = cross2(d - c, a - c), d4 = cross2(d - c, b - c);
  return ((d1 > 0) != (d2 > 0)) && ((d3 > 0) != (d4 > 0)) && d1 != 0 && d2 != 0 && d3 != 0 && d4 != 0;
}

// Ear clipping of a counter-clockwise simple polygon; returns index triples into `poly`.
std::optional<std::vector<std::uint32_t>> triangulate(const std::vector<glm::vec2>& poly) {
  std::vector<std::uint32_t> remaining(poly.size());
  for (std::uint32_t i = 0; i < poly.size(); ++i) remaining[i] = i;
  std::vector<std::uint32_t> tris;
  while (remaining.size() > 3) {
    bool clipped = false;
    const std::size_t n = remaining.size();
    // For a counter-clockwise unit square starting at (0,0), corner 0 is the first ear and gives
    // 3, 0, 1; corners 1, 2, 3 remain and are added after the loop.
    for (std::size_t i = 0; i < n; ++i) {
      const std::uint32_t ia = remaining[(i + n - 1) % n], ib = remaining[i], ic = remaining[(i + 1) % n];
      const glm::vec2 a = poly[ia], b = poly[ib], c = poly[ic];
      if (cross2(b - a, c - b) <= 0.0f) continue;  // reflex or straight: not an ear
      bool blocked = false;
      for (std::uint32_t other : remaining) {
        if (other == ia || other == ib || other == ic) continue;
        if (point_in_triangle(poly[other], a, b, c)) {
          blocked = true;
          break;
        }
      }
      if (blocked) continue;
      tris.insert(tris.end(), {ia, ib, ic});
      remaining.erase(remaining.begin() + static_cast<std::ptrdiff_t>(i));
      clipped = true;
      break;
    }
    // A full pass without an ear means nothing more can be cut; returning here also keeps the loop
    // from running forever.
    if (!clipped) return std::nullopt;
  }
  tris.insert(tris.end(), remaining.begin(), remaining.end());
  return tris;
}

}  // namespace

MeshData make_box(glm::vec3 size) {
  MeshData m;
  const glm::vec3 h = size * 0.5f;
  const glm::vec3 x(1, 0, 0), y(0, 1, 0), z(0, 0, 1);
  add_face(m, {0, 0, h.z}, z, -x, y, h.x, h.y);    // front (+z)
  add_face(m, {0, 0, -h.z}, -z, x, y, h.x, h.y);   // back
  add_face(m, {h.x, 0, 0}, x, z, y, h.z, h.y);     // right
  add_face(m, {-h.x, 0, 0}, -x, -z, y, h.z, h.y);  // left
  add_face(m, {0, h.y, 0}, y, x, z, h.x, h.z);     // top
  add_face(m, {0, -h.y, 0}, -y, x, -z, h.x, h.z);  // bottom
  return m;
}

MeshData make_plane(glm::vec2 size) {
  MeshData m;
  add_face(m, {0, 0, 0}, {0, 1, 0}, {1, 0, 0}, {0, 0, 1}, size.x * 0.5f, size.y * 0.5f);
  return m;
}

MeshData make_cylinder(float radius, float height, int segments) {
  segments = std::max(segments, 3);
  MeshData m;
  const float h = height * 0.5f;
  add_revolution(m, {{h, radius, 1, 0, 1}, {-h, radius, 1, 0, 0}}, segments);
  add_disc(m, h, radius, segments, true);
  add_disc(m, -h, radius, segments, false);
  return m;
}

MeshData make_capsule(float radius, float height, int segments, int rings_per_cap) {
  segments = std::max(segments, 3);
  rings_per_cap = std::max(rings_per_cap, 2);
  // Half the straight part between the hemispheres: radius 0.5 and height 2 give 0.5, so the top
  // pole lies at y = 1. A height of 2 * radius or less gives 0, and the result is a sphere.
  const float half_body = std::max(height * 0.5f - radius, 0.0f);
  std::vector<Ring> rows = sphere_rows(radius, rings_per_cap, 0.0f, kPi * 0.5f, half_body);
  const std::vector<Ring> lower = sphere_rows(radius, rings_per_cap, kPi * 0.5f, kPi, -half_body);
  // Without a body the two equator rows coincide; keep one so no zero-area band appears.
  rows.insert(rows.end(), lower.begin() + (half_body > 0.0f ? 0 : 1), lower.end());
  assign_profile_v(rows);
  MeshData m;
  add_revolution(m, rows, segments);
  return m;
}

MeshData make_sphere(float radius, int segments, int rings) {
  segments = std::max(segments, 3);
  rings = std::max(rings, 3);
  std::vector<Ring> rows = sphere_rows(radius, rings, 0.0f, kPi, 0.0f);
  // v must be set before add_revolution, which copies it into the vertices.
  assign_profile_v(rows);
  MeshData m;
  add_revolution(m, rows, segments);
  return m;
}

Result<MeshData> make_extrusion(std::span<const glm::vec2> outline, float height) {
  auto fail = [](std::string message) { return Result<MeshData>(Error{"", "", std::move(message)}); };
  if (!(height > 0.0f) || !std::isfinite(height)) {
    return fail("extrusion height must be a positive number");
  }
  // Work in (x, -z): there a counter-clockwise outline gives top-cap triangles whose normals point up.
  std::vector<glm::vec2> poly;
  for (glm::vec2 p : outline) {
    if (!std::isfinite(p.x) || !std::isfinite(p.y)) {
      return fail("extrusion outline has a non-finite point");
    }
    const glm::vec2 q(p.x, -p.y);
    // Repeated points would make edges of no length, whose wall normal cannot be normalised. The
    // check after the loop does the same for a last point that closes the outline on the first.
    if (poly.empty() || glm::distance(poly.back(), q) > 1e-6f) poly.push_back(q);
  }
  if (poly.size() > 1 && glm::distance(poly.front(), poly.back()) <= 1e-6f) poly.pop_back();
  if (poly.size() < 3) {
    return fail("extrusion outline needs at least 3 distinct points");
  }
  // This sum is twice the signed area. The unit square (0,0), (1,0), (1,1), (0,1) becomes
  // clockwise once z is negated and sums to -2, so it is reversed; triangulate and the wall
  // normals need counter-clockwise order.
  float area = 0.0f;
  for (std::size_t i = 0; i < poly.size(); ++i) area += cross2(poly[i], poly[(i + 1) % poly.size()]);
  if (std::abs(area) < 1e-8f) {
    return fail("extrusion outline encloses no area");
  }
  if (area < 0.0f) std::reverse(poly.begin(), poly.end());
  const std::size_t n = poly.size();
  for (std::size_t i = 0; i < n; ++i) {
    for (std::size_t j = i + 1; j < n; ++j) {
      if (j == i + 1 || (i == 0 && j == n - 1)) continue;  // neighbours share a point
      if (segments_cross(poly[i], poly[(i + 1) % n], poly[j], poly[(j + 1) % n])) {
        return fail("extrusion outline crosses itself (edges " + std::to_string(i) + " and " +
                    std::to_string(j) + ")");
      }
    }
  }
  const auto tris = triangulate(poly);
  if (!tris) {
    return fail("extrusion outline is not a simple polygon");
  }

  glm::vec2 lo(poly[0]), hi(poly[0]);
  for (glm::vec2 p : poly) {
    lo = glm::min(lo, p);
    hi = glm::max(hi, p);
  }
  const glm::vec2 span = glm::max(hi - lo, glm::vec2(1e-6f));
  const float h = height * 0.5f;
  MeshData m;
  // Caps: planar UVs over the outline's bounds, oriented like the top face of a box.
  for (int cap = 0; cap < 2; ++cap) {
    const bool top = cap == 0;
    const glm::vec3 normal(0, top ? 1.0f : -1.0f, 0);
    const auto first = static_cast<std::uint32_t>(m.positions.size());
    for (glm::vec2 q : poly) {
      const glm::vec2 uv = (q - lo) / span;
      // Negating q.y restores z. Since q.y grows towards -z, the top cap flips v to make it grow
      // towards +z, while the bottom cap keeps it.
      add_vertex(m, {q.x, top ? h : -h, -q.y}, normal, {uv.x, top ? 1.0f - uv.y : uv.y});
    }
    for (std::size_t t = 0; t < tris->size(); t += 3) {
      const std::uint32_t a = first + (*tris)[t], b = first + (*tris)[t + 1], c = first + (*tris)[t + 2];
      if (top) {
        m.indices.insert(m.indices.end(), {a, b, c});
      } else {
        m.indices.insert(m.indices.end(), {a, c, b});
      }
    }
  }
  // Each wall has four vertices of its own so that its normal stays flat. An edge running along +x
  // has the inside towards -z, and its cross product with up is +z, which points outward.
  for (std::size_t i = 0; i < n; ++i) {
    const glm::vec2 qa = poly[i], qb = poly[(i + 1) % n];
    const glm::vec3 pa(qa.x, 0, -qa.y), pb(qb.x, 0, -qb.y);
    const glm::vec3 outward = glm::normalize(glm::cross(pb - pa, glm::vec3(0, 1, 0)));
    // The outline runs right to left for a viewer outside, so u counts down along it.
    const auto a = add_vertex(m, pa + glm::vec3(0, -h, 0), outward, {1, 0});
    const auto b = add_vertex(m, pb + glm::vec3(0, -h, 0), outward, {0, 0});
    const auto c = add_vertex(m, pb + glm::vec3(0, h, 0), outward, {0, 1});
    const auto d = add_vertex(m, pa + glm::vec3(0, h, 0), outward, {1, 1});
    add_quad(m, a, b, c, d);
  }
  return m;
}

}  // namespace engine
