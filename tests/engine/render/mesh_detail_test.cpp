#include "engine/render/mesh_detail.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <glm/gtc/matrix_transform.hpp>
#include <limits>
#include <vector>

#include "engine/render/shape_def.h"

namespace engine {
namespace {

constexpr float kWhole = std::numeric_limits<float>::infinity();

Aabb cube_at(glm::vec3 centre, float half) { return {centre - glm::vec3(half), centre + glm::vec3(half)}; }

TEST(ProjectedSize, IsTheBoundingSphereAcrossInPixelsOfThePicture) {
  // 90 degrees up and down: at distance d a sphere of radius r spans r / d of half the picture.
  const CameraView perspective = CameraView::look_at({0, 0, 0}, {0, 0, 10}, 90, 16.0f / 9);
  const float r = std::sqrt(3.0f);  // round a cube of half size 1
  struct Case {
    Aabb bounds;
    float expected;
  };
  const std::vector<Case> cases = {
      {cube_at({0, 0, 10}, 1), 2 * r / 10 * 360},
      {cube_at({0, 0, 40}, 1), 2 * r / 40 * 360},
      {cube_at({30, 0, 40}, 1), 2 * r / 50 * 360},  // by distance, not depth: turning does not change it
      {cube_at({0, 0, -20}, 1), 2 * r / 20 * 360},  // behind the camera too (a shadow caster)
      {cube_at({0, 0, 1}, 1), kWhole},              // the camera inside the sphere
      {Aabb{}, kWhole},                             // no bounds: always whole
  };
  for (const Case& c : cases) {
    const float size = projected_size(c.bounds, perspective, 720);
    if (std::isinf(c.expected)) {
      EXPECT_EQ(size, c.expected);
    } else {
      EXPECT_NEAR(size, c.expected, 1e-3f);
    }
  }

  CameraView ortho;
  ortho.projection = glm::ortho(-20.0f, 20.0f, -10.0f, 10.0f, 0.1f, 100.0f);
  EXPECT_NEAR(projected_size(cube_at({0, 0, 50}, 1), ortho, 720), 2 * r / 20 * 720, 1e-3f);
}

TEST(DetailLevel, StepsDownPastEachThresholdAsFarAsTheMeshHasCopies) {
  struct Case {
    float size;
    std::vector<float> below;
    std::size_t coarser, expected;
  };
  const std::vector<Case> cases = {
      {100, {24, 8}, 2, 0},    {24, {24, 8}, 2, 0}, {23.9f, {24, 8}, 2, 1}, {8, {24, 8}, 2, 1},
      {7.9f, {24, 8}, 2, 2},   {1, {24, 8}, 2, 2},  {1, {24, 8}, 1, 1},     {1, {24, 8}, 0, 0},
      {1, {0, 8}, 2, 2},       {10, {0, 8}, 2, 0},  {1, {24, 0}, 2, 1},     {1, {0, 0}, 2, 0},
      {kWhole, {24, 8}, 2, 0},
  };
  for (const Case& c : cases)
    EXPECT_EQ(detail_level(c.size, c.below, c.coarser), c.expected)
        << c.size << " px, " << c.coarser << " copies, below " << c.below[0] << " / " << c.below[1];
}

ShapeDef round(ShapeDef::Shape shape, int segments, float radius = 0.1f) {
  ShapeDef def;
  def.shape = shape;
  def.radius = radius;
  def.height = 0.5f;
  def.segments = segments;
  return def;
}

TEST(CoarserCopies, RoundShapesCarryFewerTrianglesOfTheSameSizeAndOthersNone) {
  using S = ShapeDef::Shape;
  struct Case {
    ShapeDef def;
    std::size_t copies;
  };
  ShapeDef box;
  box.size = {1, 2, 3};
  ShapeDef extrusion;
  extrusion.shape = S::Extrusion;
  extrusion.outline = {{0, 0}, {1, 0}, {0, 1}};
  const std::vector<Case> cases = {
      {round(S::Sphere, 12), 2},
      {round(S::Capsule, 12), 2},
      {round(S::Cylinder, 24), 2},
      {round(S::Sphere, 8), 1},
      {round(S::Capsule, 5), 1},
      {round(S::Cylinder, 4), 0},
      {round(S::Sphere, 3), 0},
      {box, 0},
      {extrusion, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(shape_name(c.def.shape)) + " of " + std::to_string(c.def.segments));
    const Result<DrawableShape> drawn = drawable_shape(c.def);
    ASSERT_TRUE(drawn) << drawn.error().text();
    const MeshData& full = *drawn->mesh;
    ASSERT_EQ(full.coarser.size(), c.copies);
    // The shape's true size in the mesh's space (round shapes other than capsules share unit meshes).
    const float r = c.def.radius;
    const glm::vec3 solid =
        (c.def.shape == S::Sphere ? glm::vec3(2 * r)
                                  : glm::vec3(2 * r, std::max(c.def.height, 2 * r), 2 * r)) /
        drawn->scale;
    std::size_t triangles = full.triangle_count();
    for (const MeshPtr& copy : full.coarser) {
      ASSERT_TRUE(copy);
      EXPECT_EQ(copy->check(), "");
      EXPECT_LT(copy->triangle_count(), triangles);
      triangles = copy->triangle_count();
      // The same solid in the same place: its corners reach a little past the round surface so that it
      // covers as much of the screen.
      const glm::vec3 ratio = (copy->bounds().max - copy->bounds().min) / solid;
      for (int axis = 0; axis < 3; ++axis) {
        EXPECT_GT(ratio[axis], 0.8f) << "axis " << axis;
        EXPECT_LT(ratio[axis], 1.3f) << "axis " << axis;
      }
      EXPECT_LT(glm::length(copy->bounds().centre()), 0.1f * solid.x);
    }
  }
  // A figure's part far away costs a few dozen triangles, not a hundred or more.
  EXPECT_LE(drawable_shape(round(S::Capsule, 12))->mesh->coarser.back()->triangle_count(), 40u);
  EXPECT_GE(drawable_shape(round(S::Capsule, 12))->mesh->triangle_count(), 140u);
}

TEST(CoarserCopies, SpheresShareTheirUnitCopiesAndCapsulesBuildEqualOnes) {
  const MeshPtr small = drawable_shape(round(ShapeDef::Shape::Sphere, 12, 0.1f))->mesh;
  const MeshPtr large = drawable_shape(round(ShapeDef::Shape::Sphere, 12, 3.0f))->mesh;
  EXPECT_EQ(small, large);
  // Each capsule has a mesh of its own; alike ones have copies of equal contents, which the renderer shares.
  const MeshPtr a = drawable_shape(round(ShapeDef::Shape::Capsule, 12))->mesh;
  const MeshPtr b = drawable_shape(round(ShapeDef::Shape::Capsule, 12))->mesh;
  ASSERT_NE(a, b);
  for (std::size_t i = 0; i < a->coarser.size(); ++i) {
    EXPECT_EQ(a->coarser[i]->positions, b->coarser[i]->positions);
    EXPECT_EQ(a->coarser[i]->indices, b->coarser[i]->indices);
  }
}

}  // namespace
}  // namespace engine
