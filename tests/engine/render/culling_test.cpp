#include "engine/render/bounds.h"
#include "engine/render/camera_view.h"
#include "engine/render/frustum.h"

#include <gtest/gtest.h>
#include <glm/gtc/matrix_transform.hpp>

#include <limits>
#include <random>

namespace engine {
namespace {

Aabb box_at(glm::vec3 centre, float half) {
  Aabb b;
  b.extend(centre - glm::vec3(half));
  b.extend(centre + glm::vec3(half));
  return b;
}

TEST(Bounds, TransformGivesTheTightBoxOfARotatedScaledBox) {
  const Aabb unit = box_at({0, 0, 0}, 0.5f);
  const glm::mat4 m = glm::rotate(glm::translate(glm::mat4(1), {10, 0, 0}), glm::radians(45.0f), {0, 1, 0}) *
                      glm::scale(glm::mat4(1), {2, 1, 2});
  const Aabb out = transform_bounds(unit, m);
  const float half = std::sqrt(2.0f);  // a 2x2 square turned 45 degrees spans 2*sqrt(2)
  EXPECT_NEAR(out.min.x, 10 - half, 1e-4f);
  EXPECT_NEAR(out.max.x, 10 + half, 1e-4f);
  EXPECT_NEAR(out.min.y, -0.5f, 1e-4f);
  EXPECT_NEAR(out.max.z, half, 1e-4f);
  EXPECT_TRUE(transform_bounds(Aabb{}, m).empty());
}

TEST(Frustum, KeepsWhatTheCameraCanSeeAndDropsTheRest) {
  // Camera at the origin looking down -z, 90 degree vertical fov, square aspect, 1..100 m. Each case is a
  // box of that half size and the sphere of that radius, which the planes judge exactly.
  const CameraView cam = CameraView::look_at({0, 0, 0}, {0, 0, -1}, 90, 1, 1, 100);
  const Frustum f = Frustum::from_view_projection(cam.view_projection());
  struct Case {
    glm::vec3 centre;
    float half;
    bool visible;
    bool sphere_visible;
  } cases[] = {
      {{0, 0, -10}, 1, true, true},         // straight ahead
      {{0, 0, 10}, 1, false, false},        // behind
      {{0, 0, -150}, 1, false, false},      // past the far plane
      {{0, 0, -100.5f}, 1, true, true},     // straddles the far plane
      {{-30, 0, -10}, 1, false, false},     // far to the left (the view edge is at x = -10)
      {{-10.5f, 0, -10}, 1, true, true},    // straddles the left plane
      {{-11.6f, 0, -10}, 1, true, false},   // the box's corner reaches into the view, the sphere does not
      {{0, 25, -20}, 2, false, false},      // above
      {{0, 0, -0.5f}, 0.2f, false, false},  // nearer than the near plane
      {{0, 0, 0}, 50, true, true},          // the camera is inside it
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.centre.x << "," << c.centre.y << "," << c.centre.z);
    EXPECT_EQ(f.intersects(box_at(c.centre, c.half)), c.visible);
    EXPECT_EQ(f.intersects_sphere(c.centre, c.half), c.sphere_visible);
  }
  EXPECT_FALSE(f.intersects(Aabb{}));
}

TEST(Frustum, WorksForOrthographicSunViews) {
  const glm::mat4 vp = glm::ortho(-10.0f, 10.0f, -10.0f, 10.0f, 0.0f, 50.0f) *
                       glm::lookAt(glm::vec3(0, 20, 0), glm::vec3(0, 0, 0), glm::vec3(0, 0, -1));
  const Frustum f = Frustum::from_view_projection(vp);
  EXPECT_TRUE(f.intersects(box_at({9, 0, 9}, 0.5f)));
  EXPECT_FALSE(f.intersects(box_at({12, 0, 0}, 0.5f)));
  EXPECT_FALSE(f.intersects(box_at({0, 25, 0}, 1)));  // behind the sun
}

// Bounds of a hull's points in a sun's view of `centre` (light travelling along `light`), cut to the square
// of half size `e` around it, as the shadow pass fits its map.
struct SunFit {
  glm::vec2 lo{std::numeric_limits<float>::max()}, hi{-std::numeric_limits<float>::max()};
  float area() const { return std::max(hi.x - lo.x, 0.0f) * std::max(hi.y - lo.y, 0.0f); }
};
glm::mat4 sun_look(glm::vec3 light, glm::vec3 centre) {
  return glm::lookAt(centre - glm::normalize(light) * 120.0f, centre, glm::vec3(0, 1, 0));
}
SunFit fit(const ViewHull& hull, const glm::mat4& sun, float e) {
  SunFit f;
  for (int i = 0; i < hull.count; ++i) {
    const glm::vec2 q(sun * glm::vec4(hull.points[std::size_t(i)], 1.0f));
    f.lo = glm::min(f.lo, q);
    f.hi = glm::max(f.hi, q);
  }
  f.lo = glm::max(f.lo, glm::vec2(-e));
  f.hi = glm::min(f.hi, glm::vec2(e));
  return f;
}

TEST(ViewBetweenHeights, HoldsEveryPointOfTheViewInsideTheHeights) {
  // Random cameras, reaches and height ranges; random points of each view out to its reach that lie inside
  // the heights must fall inside the hull's bounds as any sun sees them, and the hull stays in the heights.
  std::mt19937 random(7);
  auto uniform = [&random](float a, float b) { return std::uniform_real_distribution<float>(a, b)(random); };
  int checked = 0;
  for (int c = 0; c < 150; ++c) {
    const glm::vec3 eye(uniform(-30, 30), uniform(0.5f, 25), uniform(-30, 30));
    const glm::vec3 target = eye + glm::vec3(uniform(-1, 1), uniform(-1, 0.3f), uniform(-1, 1));
    const float near = uniform(0.1f, 1), far = uniform(40, 400);
    const CameraView cam = CameraView::look_at(eye, target, uniform(30, 100), uniform(0.5f, 2.5f), near, far);
    const float reach = uniform(-5, 200);
    const float y_lo = uniform(-3, 8), y_hi = y_lo + uniform(0, 15);
    const ViewHull hull = view_between_heights(cam, reach, y_lo, y_hi);
    ASSERT_TRUE(hull.valid);
    for (int i = 0; i < hull.count; ++i) {
      EXPECT_GE(hull.points[std::size_t(i)].y, y_lo - 1e-3f);
      EXPECT_LE(hull.points[std::size_t(i)].y, y_hi + 1e-3f);
    }
    const glm::mat4 sun = sun_look({uniform(-1, 1), -1.0f, uniform(-1, 1)}, eye);
    const SunFit f = fit(hull, sun, 1e9f);
    const glm::mat4 to_world = glm::inverse(cam.view_projection());
    for (int k = 0; k < 300; ++k) {
      const glm::vec2 ndc(uniform(-1, 1), uniform(-1, 1));
      const glm::vec4 n = to_world * glm::vec4(ndc, -1, 1), fa = to_world * glm::vec4(ndc, 1, 1);
      const glm::vec3 a = glm::vec3(n) / n.w, b = glm::vec3(fa) / fa.w;
      const float da = glm::dot(a - eye, cam.forward), db = glm::dot(b - eye, cam.forward);
      const float depth = uniform(da, std::max(da, std::min(db, reach)));
      const glm::vec3 p = a + (b - a) * ((depth - da) / (db - da));
      if (p.y < y_lo || p.y > y_hi || depth > reach) continue;
      ++checked;
      ASSERT_GT(hull.count, 0) << "camera " << c;
      const glm::vec2 q(sun * glm::vec4(p, 1.0f));
      const float slack = 1e-3f * (1.0f + glm::length(p - eye));
      EXPECT_GE(q.x, f.lo.x - slack) << "camera " << c;
      EXPECT_LE(q.x, f.hi.x + slack) << "camera " << c;
      EXPECT_GE(q.y, f.lo.y - slack) << "camera " << c;
      EXPECT_LE(q.y, f.hi.y + slack) << "camera " << c;
    }
  }
  EXPECT_GT(checked, 5000);  // the sweep must reach the view, not only miss the heights
}

TEST(ViewBetweenHeights, AChaseViewDownAtTheFloorReachesLessOfTheSunsSquare) {
  // Above and behind a car, looking down at the floor ahead: out to the far side of the 80 m square around
  // its shadow focus the view spans most of the square, while between floor and roof (0..6 m) it reaches
  // well under half as much.
  const CameraView cam = CameraView::look_at({0, 7, -7}, {0, 0.6f, 0}, 60, 16.0f / 9.0f, 0.1f, 400);
  const float e = 40.0f;
  const glm::vec3 focus = cam.position + cam.forward * (e * 0.5f);
  const float reach = glm::dot(focus - cam.position, cam.forward) + e * 1.42f;
  const glm::mat4 sun = sun_look({-0.35f, -1.0f, -0.45f}, focus);
  const float inf = std::numeric_limits<float>::infinity();
  const ViewHull whole = view_between_heights(cam, reach, -inf, inf);
  EXPECT_EQ(whole.count, 8);
  const SunFit open = fit(whole, sun, e), cut = fit(view_between_heights(cam, reach, 0.0f, 6.0f), sun, e);
  EXPECT_GT(open.area(), 0.6f * 4 * e * e);
  EXPECT_GT(cut.area(), 0.0f);
  EXPECT_LT(cut.area(), 0.5f * open.area());
  // Heights wholly above what the camera sees hold no part of its view.
  EXPECT_EQ(view_between_heights(cam, reach, 200.0f, 210.0f).count, 0);
}

}  // namespace
}  // namespace engine
