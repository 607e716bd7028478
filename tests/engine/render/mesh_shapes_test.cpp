/*
 * Checks generated and combined meshes by geometry rather than by stored vertex lists. Helpers
 * measure the signed volume, compare winding with normals and recover the direction in which the
 * UVs run. A parameterised suite puts each generator through the volume and normal helpers along
 * with bounds and UV range, and later tests reuse them for reversed outlines and merged meshes.
 * MeshData::check() comes first where a test asserts it, because the helpers index the arrays
 * without bounds checks.
 */
#include "engine/render/mesh_combine.h"
#include "engine/render/mesh_shapes.h"

#include <gtest/gtest.h>
#include <glm/gtc/matrix_transform.hpp>

#include <cmath>
#include <functional>
#include <numbers>
#include <vector>

namespace engine {
namespace {

constexpr float kPi = std::numbers::pi_v<float>;

// Signed volume by the divergence theorem: positive only when every triangle faces outward, and equal to
// the solid's volume only when the surface is closed.
float signed_volume(const MeshData& m) {
  // Each triangle forms a tetrahedron with the origin whose volume is a·(b×c)/6, signed by the
  // winding. On a closed surface the parts outside the solid cancel, so the origin may lie
  // anywhere. The sum is kept in double so that many small terms of mixed sign lose little.
  double v = 0;
  for (std::size_t t = 0; t < m.indices.size(); t += 3) {
    const glm::dvec3 a(m.positions[m.indices[t]]), b(m.positions[m.indices[t + 1]]),
        c(m.positions[m.indices[t + 2]]);
    v += glm::dot(a, glm::cross(b, c)) / 6.0;
  }
  return float(v);
}

// Every triangle's winding agrees with the normals its vertices carry, and the normals are unit length.
void expect_consistent_normals(const MeshData& m) {
  // A failed ASSERT returns from this helper only, so the calling test carries on with its other
  // checks.
  for (const glm::vec3& n : m.normals) ASSERT_NEAR(glm::length(n), 1.0f, 1e-4f);
  for (std::size_t t = 0; t < m.indices.size(); t += 3) {
    const std::uint32_t i0 = m.indices[t], i1 = m.indices[t + 1], i2 = m.indices[t + 2];
    const glm::vec3 face = glm::cross(m.positions[i1] - m.positions[i0], m.positions[i2] - m.positions[i0]);
    // Must come before the normalize below, which would divide by zero on a triangle without area.
    ASSERT_GT(glm::length(face), 0.0f) << "degenerate triangle " << t / 3;
    // Smooth normals may lean away from the flat face, so less than 90 degrees apart is enough.
    for (std::uint32_t i : {i0, i1, i2})
      ASSERT_GT(glm::dot(glm::normalize(face), m.normals[i]), 0.0f) << "triangle " << t / 3 << " faces inward";
  }
}

struct ShapeCase {
  const char* name;
  std::function<MeshData()> make;
  glm::vec3 size;        // expected bounds size
  float volume;          // 0 for open shapes
  // A 64-sided prism inscribed in a circle has about 0.16% less volume than the true cylinder, so
  // 0.01 leaves room for facets but not for a missing cap.
  float volume_tolerance;  // relative, for faceted curves
  bool centred_in_xz = true;  // extrusions stay where their outline is
};

class Shapes : public ::testing::TestWithParam<ShapeCase> {};

TEST_P(Shapes, AreWellFormedClosedOutwardAndOfTheirSize) {
  const ShapeCase& c = GetParam();
  const MeshData m = c.make();
  ASSERT_EQ(m.check(), "");
  ASSERT_FALSE(m.empty());
  expect_consistent_normals(m);
  const Aabb b = m.bounds();
  EXPECT_NEAR(b.max.x - b.min.x, c.size.x, 1e-4f);
  EXPECT_NEAR(b.max.y - b.min.y, c.size.y, 1e-4f);
  EXPECT_NEAR(b.max.z - b.min.z, c.size.z, 1e-4f);
  EXPECT_NEAR(b.centre().y, 0.0f, 1e-4f) << "shapes are centred";
  // The L outline spans 0..4 by 0..3, so its centre is (2, 1.5) in x and z, while its height is
  // still centred on y = 0.
  if (c.centred_in_xz) {
    EXPECT_NEAR(b.centre().x, 0.0f, 1e-4f);
    EXPECT_NEAR(b.centre().z, 0.0f, 1e-4f);
  }
  for (const glm::vec2& uv : m.uvs) {
    EXPECT_GE(uv.x, -1e-5f);
    EXPECT_LE(uv.x, 1 + 1e-5f);
    EXPECT_GE(uv.y, -1e-5f);
    EXPECT_LE(uv.y, 1 + 1e-5f);
  }
  // The plane encloses nothing, so it has no volume to compare.
  if (c.volume > 0) {
    EXPECT_NEAR(signed_volume(m), c.volume, c.volume * c.volume_tolerance);
  }
}

const glm::vec2 kLShape[] = {{0, 0}, {4, 0}, {4, 1}, {1, 1}, {1, 3}, {0, 3}};  // concave, area 6

// Capsule height includes both caps: radius 0.5 and height 3 leave a body of 2 plus one full
// sphere. Radius 1 with height 1 has no room for a body, so the expected result is a sphere 2
// high. The L shape gives area 6 times height 2, which is 12.
INSTANTIATE_TEST_SUITE_P(
    Generators, Shapes,
    ::testing::Values(
        ShapeCase{"box",
                  [] {
                    return make_box({2, 3, 4});
                  },
                  {2, 3, 4},
                  24,
                  1e-5f},
        ShapeCase{"plane",
                  [] {
                    return make_plane({5, 2});
                  },
                  {5, 0, 2},
                  0,
                  0},
        ShapeCase{"cylinder", [] { return make_cylinder(1, 2, 64); }, {2, 2, 2}, 2 * kPi, 0.01f},
        ShapeCase{"capsule",
                  [] { return make_capsule(0.5f, 3, 48, 12); },
                  {1, 3, 1},
                  kPi * 0.25f * 2 + 4.0f / 3 * kPi * 0.125f,
                  0.01f},
        ShapeCase{"capsule_without_body",
                  [] { return make_capsule(1, 1, 48, 12); },
                  {2, 2, 2},
                  4.0f / 3 * kPi,
                  0.01f},
        ShapeCase{"sphere", [] { return make_sphere(2, 64, 32); }, {4, 4, 4}, 4.0f / 3 * kPi * 8, 0.01f},
        ShapeCase{"extruded_l_shape",
                  [] { return make_extrusion(kLShape, 2).value(); },
                  {4, 2, 3},
                  12,
                  1e-5f,
                  false}),
    [](const auto& info) { return std::string(info.param.name); });

// For a viewer outside each side face, looking at it with +y up, u must grow to the right in the scene's
// left-handed view (right = up x forward), or sign text reads mirrored.
void expect_side_uvs_read_left_to_right(const MeshData& m) {
  int sides = 0;
  for (std::size_t t = 0; t < m.indices.size(); t += 3) {
    const std::uint32_t i0 = m.indices[t], i1 = m.indices[t + 1], i2 = m.indices[t + 2];
    const glm::vec3 n = m.normals[i0];
    // Skips caps and other faces that point mostly up or down, where left and right have no
    // meaning.
    if (std::abs(n.y) > 0.5f) continue;
    ++sides;
    const glm::vec3 forward = -n;  // the viewer looks at the face
    // For a face with normal +z, forward is -z and right comes out as -x, so u has to grow towards
    // -x there.
    const glm::vec3 right = glm::cross(glm::vec3(0, 1, 0), forward);
    // Gradient of u across the triangle, projected on `right`.
    const glm::vec3 e1 = m.positions[i1] - m.positions[i0], e2 = m.positions[i2] - m.positions[i0];
    const float du1 = m.uvs[i1].x - m.uvs[i0].x, du2 = m.uvs[i2].x - m.uvs[i0].x;
    const float dv1 = m.uvs[i1].y - m.uvs[i0].y, dv2 = m.uvs[i2].y - m.uvs[i0].y;
    // Twice the triangle's signed area in UV space; near zero, the UVs define no direction and the
    // division below would blow up.
    const float det = du1 * dv2 - du2 * dv1;
    if (std::abs(det) < 1e-9f) continue;
    // Solves e1 = dp_du * du1 + dp_dv * dv1, and the same for e2, giving how the position moves
    // per unit of u and of v.
    const glm::vec3 dp_du = (e1 * dv2 - e2 * dv1) / det, dp_dv = (e2 * du1 - e1 * du2) / det;
    ASSERT_GT(glm::dot(dp_du, right), 0.0f) << "triangle " << t / 3 << " has u running right to left";
    ASSERT_GT(dp_dv.y, 0.0f) << "triangle " << t / 3 << " has v running down";
  }
  // Without this, a mesh with no side faces would pass with nothing examined.
  EXPECT_GT(sides, 0);
}

TEST(ShapeUvs, ReadLeftToRightAndBottomToTopOnEverySide) {
  expect_side_uvs_read_left_to_right(make_box({2, 1, 3}));
  expect_side_uvs_read_left_to_right(make_cylinder(1, 2, 12));
  expect_side_uvs_read_left_to_right(make_extrusion(kLShape, 1).value());
}

TEST(ShapeUvs, TopFacesRunUAlongXAndVAlongZ) {
  const MeshData plane = make_plane({2, 2});
  for (std::size_t i = 0; i < plane.vertex_count(); ++i) {
    // The plane spans -1..1, so x = -1 maps to u = 0 and x = 1 to u = 1.
    EXPECT_NEAR(plane.uvs[i].x, plane.positions[i].x * 0.5f + 0.5f, 1e-6f);
    EXPECT_NEAR(plane.uvs[i].y, plane.positions[i].z * 0.5f + 0.5f, 1e-6f);
  }
}

TEST(Extrusion, GivesTheSameSolidForEitherWinding) {
  std::vector<glm::vec2> reversed(std::rbegin(kLShape), std::rend(kLShape));
  const auto m = make_extrusion(reversed, 2);
  ASSERT_TRUE(m) << m.error().text();
  expect_consistent_normals(*m);
  // A positive 12 shows that the faces still point outward, as reversed winding carried through
  // would give -12.
  EXPECT_NEAR(signed_volume(*m), 12, 1e-4f);
}

TEST(Extrusion, RejectsOutlinesThatAreNotSimplePolygons) {
  struct Bad {
    std::vector<glm::vec2> outline;
    float height;
    const char* says;
  };
  // The second case has four points but only two distinct ones, so repeats do not count towards
  // the three needed. The crossing outline has a net shoelace area of 3, which keeps it from being
  // caught as having no area.
  const Bad cases[] = {
      {{{0, 0}, {1, 0}}, 1, "at least 3"},
      {{{0, 0}, {1, 0}, {1, 0}, {0, 0}}, 1, "at least 3"},
      {{{0, 0}, {1, 1}, {2, 2}}, 1, "no area"},
      {{{0, 0}, {3, 3}, {3, 0}, {0, 1}}, 1, "crosses itself"},
      {{{0, 0}, {1, 0}, {0, 1}}, 0, "height"},
      {{{0, 0}, {1, 0}, {0, NAN}}, 1, "non-finite"},
  };
  for (const Bad& c : cases) {
    const auto made = make_extrusion(c.outline, c.height);
    ASSERT_FALSE(made) << c.says;
    EXPECT_NE(made.error().message.find(c.says), std::string::npos) << made.error().text();
  }
}

TEST(MeshCheck, NamesTheFault) {
  MeshData m = make_box({1, 1, 1});
  EXPECT_EQ(m.check(), "");
  MeshData bad_index = m;
  bad_index.indices[5] = 99;
  EXPECT_NE(bad_index.check().find("index 5 is 99"), std::string::npos);
  MeshData short_normals = m;
  short_normals.normals.pop_back();
  EXPECT_NE(short_normals.check().find("normals"), std::string::npos);
  MeshData partial_colours = m;
  // Three colours are neither none nor one per vertex.
  partial_colours.colours.resize(3);
  EXPECT_NE(partial_colours.check().find("colours"), std::string::npos);
}

TEST(Combine, PlacesEachSourceAndKeepsSurfacesOutwardUnderScaleAndMirror) {
  const MeshData box = make_box({1, 1, 1});
  const MeshData ball = make_sphere(0.5f, 32, 16);
  const glm::mat4 moved = glm::translate(glm::mat4(1), {5, 0, 0});
  const glm::mat4 stretched = glm::scale(glm::translate(glm::mat4(1), {0, 3, 0}), {2, 1, 4});
  // A negative determinant reverses the winding, so combine() has to flip these triangles for the
  // normal and volume checks below to hold.
  const glm::mat4 mirrored = glm::scale(glm::translate(glm::mat4(1), {-5, 0, 0}), {-1, 1, 1});
  const CombineInput inputs[] = {{&box, moved, std::nullopt},
                                 {&box, stretched, glm::vec4(1, 0, 0, 1)},
                                 {nullptr, glm::mat4(1), std::nullopt},
                                 {&ball, mirrored, std::nullopt}};
  // The null source adds no vertices and does not stop the ones after it.
  const MeshData out = combine(inputs);
  ASSERT_EQ(out.check(), "");
  EXPECT_EQ(out.vertex_count(), 2 * box.vertex_count() + ball.vertex_count());
  expect_consistent_normals(out);
  // The stretched box has volume 2 * 1 * 4 = 8. The ball is measured from its own facets, not 4/3
  // πr³, so the tolerance can stay tight.
  EXPECT_NEAR(signed_volume(out), 1 + 8 + signed_volume(ball), 1e-3f);
  const Aabb b = out.bounds();
  EXPECT_NEAR(b.min.x, -5.5f, 1e-4f);
  EXPECT_NEAR(b.max.x, 5.5f, 1e-4f);
  EXPECT_NEAR(b.max.y, 3.5f, 1e-4f);
  EXPECT_NEAR(b.max.z, 2.0f, 1e-4f);
  // The tinted source is red, the others keep white.
  ASSERT_EQ(out.colours.size(), out.vertex_count());
  EXPECT_EQ(out.colours.front(), glm::vec4(1));
  // Vertices follow input order, so this is the first vertex of the second, tinted box.
  EXPECT_EQ(out.colours[box.vertex_count()], glm::vec4(1, 0, 0, 1));
}

TEST(Combine, WithoutTintsOrColoursAddsNoColourChannel) {
  const MeshData box = make_box({1, 1, 1});
  const CombineInput inputs[] = {{&box, glm::mat4(1), std::nullopt}, {&box, glm::mat4(1), std::nullopt}};
  const MeshData out = combine(inputs);
  EXPECT_TRUE(out.colours.empty());
  EXPECT_EQ(out.indices.size(), 2 * box.indices.size());
  // The second copy's indices are shifted by the vertex count of the first, or both would draw the
  // same vertices.
  EXPECT_EQ(out.indices[box.indices.size()], box.indices[0] + box.vertex_count());
}

}  // namespace
}  // namespace engine
