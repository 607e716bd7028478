#include "engine/render/view_occluder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <glm/gtc/matrix_transform.hpp>
#include <random>

namespace engine {
namespace {

// The unit cube mapped to a box of `size` standing on `base` (the middle of its bottom face), turned `yaw`
// degrees about the vertical.
glm::mat4 block(glm::vec3 base, glm::vec3 size, float yaw = 0.0f) {
  const glm::mat4 at = glm::rotate(glm::translate(glm::mat4(1.0f), base), glm::radians(yaw), {0, 1, 0});
  return glm::scale(glm::translate(at, {0, size.y * 0.5f, 0}), size);
}

Aabb cube(glm::vec3 centre, glm::vec3 half) { return {centre - half, centre + half}; }

TEST(ViewOcclusion, HidesOnlyWhatLiesWhollyBehindABlockWithinItsHeight) {
  // A block 10 m wide (x -5..5), 4 m deep (z 10..14) and 7 m high. From the default eye at (0, 2, 0) its
  // near corners (+-5, 10) bound the wedge, whose edge runs along x = z / 2, and its front edge is z = 10.
  const glm::mat4 wall = block({0, 0, 12}, {10, 7, 4});
  struct Case {
    const char* what;
    glm::vec3 eye;
    glm::mat4 box;
    glm::vec3 centre;
    float radius;  // of the sphere; the cube's half size is the same
    bool sphere_hidden, cube_hidden;
  } cases[] = {
      {"behind", {0, 2, 0}, wall, {0, 1.5f, 30}, 1, true, true},
      {"behind, near the wedge's edge", {0, 2, 0}, wall, {12, 1.5f, 30}, 1, true, true},
      {"beside", {0, 2, 0}, wall, {20, 1.5f, 30}, 1, false, false},
      {"partly out of the wedge", {0, 2, 0}, wall, {14.5f, 1.5f, 30}, 1, false, false},
      // Inside the wedge by 1.16 m: the sphere (1 m) fits, the cube's corner (1.34 m across it) does not.
      {"the cube's corner out of the wedge", {0, 2, 0}, wall, {13.7f, 1.5f, 30}, 1, true, false},
      {"in front of the block", {0, 2, 0}, wall, {0, 1.5f, 5}, 1, false, false},
      {"half inside, poking out in front", {0, 2, 0}, wall, {0, 1.5f, 10}, 1, false, false},
      {"just behind the front face, inside the block", {0, 2, 0}, wall, {0, 1.5f, 11.2f}, 1, true, true},
      // From the south-west both the south and the west faces are in front; behind the block's east end is
      // nearer than its farthest corner (37.7 m) yet hidden.
      {"behind the far end of a block seen at a slant",
       {-30, 2, 0},
       wall,
       {5.5f, 1.5f, 10.5f},
       0.2f,
       true,
       true},
      {"beside its west face, seen at a slant", {-30, 2, 0}, wall, {-5.5f, 1.5f, 13}, 0.2f, false, false},
      {"above the top", {0, 2, 0}, wall, {0, 6.5f, 30}, 1, false, false},
      {"below the bottom", {0, 2, 0}, wall, {0, 0.5f, 30}, 1, false, false},
      {"eye above the top", {0, 8, 0}, wall, {0, 1.5f, 30}, 1, false, false},
      {"eye below the bottom", {0, -1, 0}, wall, {0, 1.5f, 30}, 1, false, false},
      {"eye inside the footprint", {0, 2, 12}, wall, {0, 1.5f, 30}, 1, false, false},
      {"eye within the near plane's reach", {0, 2, 9.7f}, wall, {0, 1.5f, 30}, 1, false, false},
      {"eye beside the block, item behind it", {-20, 2, 12}, wall, {20, 1.5f, 12}, 1, true, true},
      {"a block turned 30 degrees",
       {0, 2, 0},
       block({0, 0, 12}, {10, 7, 4}, 30),
       {0, 1.5f, 30},
       1,
       true,
       true},
      // 25 degrees left of straight ahead: inside the wedge's left edge (26.6 degrees), outside the turned
      // block's (22.7 degrees).
      {"just inside the wedge's edge", {0, 2, 0}, wall, {-12.679f, 1.5f, 27.189f}, 0.3f, true, true},
      {"the same place, the block turned",
       {0, 2, 0},
       block({0, 0, 12}, {10, 7, 4}, 30),
       {-12.679f, 1.5f, 27.189f},
       0.3f,
       false,
       false},
      {"a tilted block",
       {0, 2, 0},
       glm::rotate(wall, glm::radians(5.0f), {1, 0, 0}),
       {0, 1.5f, 30},
       1,
       false,
       false},
      {"a flat box", {0, 2, 0}, block({0, 0, 12}, {10, 0, 4}), {0, 1.5f, 30}, 1, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ViewOcclusion occlusion;
    occlusion.reset(c.eye, 0.5f);
    occlusion.add(c.box);
    EXPECT_EQ(occlusion.hides_sphere(c.centre, c.radius), c.sphere_hidden);
    EXPECT_EQ(occlusion.hides(cube(c.centre, glm::vec3(c.radius))), c.cube_hidden);
  }
}

TEST(ViewOcclusion, AnyOfSeveralBlocksHidesAndAViewlessFrameHidesNothing) {
  ViewOcclusion occlusion;
  occlusion.reset({0, 2, 0}, 0.5f);
  EXPECT_TRUE(occlusion.add(block({0, 0, 12}, {10, 7, 4})));
  EXPECT_FALSE(occlusion.add(block({0, 0, -12}, {10, 1, 4}))) << "lower than the eye";
  EXPECT_TRUE(occlusion.add(block({-12, 0, 0}, {4, 7, 10})));
  EXPECT_EQ(occlusion.occluders(), 2u);
  EXPECT_TRUE(occlusion.hides_sphere({0, 1.5f, 30}, 1));
  EXPECT_TRUE(occlusion.hides_sphere({-30, 1.5f, 0}, 1));
  EXPECT_FALSE(occlusion.hides_sphere({0, 1.5f, -30}, 1));
  EXPECT_FALSE(occlusion.hides(Aabb{})) << "an empty box means always draw";

  // A camera's view: the eye is its position; an orthographic one has none.
  occlusion.reset(CameraView::look_at({0, 2, 0}, {0, 2, 10}, 60, 16.0f / 9.0f, 0.3f, 500));
  EXPECT_TRUE(occlusion.add(block({0, 0, 12}, {10, 7, 4})));
  EXPECT_TRUE(occlusion.hides_sphere({0, 1.5f, 30}, 1));
  CameraView flat;
  flat.projection = glm::ortho(-10.0f, 10.0f, -10.0f, 10.0f, 0.1f, 100.0f);
  occlusion.reset(flat);
  EXPECT_FALSE(occlusion.add(block({0, 0, 12}, {10, 7, 4})));
  EXPECT_FALSE(occlusion.hides_sphere({0, 1.5f, 30}, 1));
}

// Whether the open segment from a to b passes through the closed box that `box` maps the unit cube to.
bool segment_meets(const glm::mat4& box, glm::vec3 a, glm::vec3 b) {
  const glm::mat4 to_box = glm::inverse(box);
  const glm::vec3 p(to_box * glm::vec4(a, 1)), q(to_box * glm::vec4(b, 1));
  float lo = 0.0f, hi = 1.0f;
  for (int k = 0; k < 3; ++k) {
    const float d = q[k] - p[k];
    if (std::abs(d) < 1e-9f) {
      if (std::abs(p[k]) > 0.5f) return false;
      continue;
    }
    float t0 = (-0.5f - p[k]) / d, t1 = (0.5f - p[k]) / d;
    if (t0 > t1) std::swap(t0, t1);
    lo = std::max(lo, t0);
    hi = std::min(hi, t1);
  }
  return lo <= hi && hi > 0.0f && lo < 1.0f;
}

TEST(ViewOcclusion, EverySightLineToWhatItHidesPassesThroughTheBlock) {
  // Random blocks, eyes and items; for each item judged hidden, sight lines from the eye to points all over
  // it (corners, face and edge middles, and points on a sphere) must cross the block.
  std::mt19937 random(21);
  auto uniform = [&random](float a, float b) { return std::uniform_real_distribution<float>(a, b)(random); };
  int hidden = 0;
  for (int i = 0; i < 4000; ++i) {
    const glm::mat4 box = block({uniform(-10, 10), uniform(-1, 1), uniform(-10, 10)},
                                {uniform(0.5f, 20), uniform(2, 8), uniform(0.5f, 20)}, uniform(0, 360));
    const glm::vec3 eye(uniform(-40, 40), uniform(0, 4), uniform(-40, 40));
    ViewOcclusion occlusion;
    occlusion.reset(eye, 0.3f);
    if (!occlusion.add(box)) continue;
    // Half the items anywhere, half strewn behind the block as the eye sees it.
    const glm::vec3 mid(box[3]);
    const glm::vec3 away = glm::normalize(glm::vec3(mid.x - eye.x, 0, mid.z - eye.z));
    const glm::vec3 centre = i % 4 < 2 ? glm::vec3(uniform(-60, 60), uniform(0, 5), uniform(-60, 60))
                                       : glm::vec3(mid.x, uniform(0, 5), mid.z) + away * uniform(0, 30) +
                                             glm::vec3(uniform(-8, 8), 0, uniform(-8, 8));
    const float size = uniform(0.1f, 3);
    std::vector<glm::vec3> points;
    const bool round = i % 2 == 0;
    if (round ? !occlusion.hides_sphere(centre, size) : !occlusion.hides(cube(centre, glm::vec3(size))))
      continue;
    ++hidden;
    for (int x = -2; x <= 2; ++x)
      for (int y = -2; y <= 2; ++y)
        for (int z = -2; z <= 2; ++z) {
          glm::vec3 d(x, y, z);
          if (round && d != glm::vec3(0)) d = glm::normalize(d) * 2.0f;
          points.push_back(centre + d * (size * 0.5f));
        }
    for (const glm::vec3& p : points)
      ASSERT_TRUE(segment_meets(box, eye, p)) << "case " << i << ": a sight line misses the block";
  }
  EXPECT_GT(hidden, 100) << "the sweep judged too few items hidden to say anything";
}

}  // namespace
}  // namespace engine
