#include "engine/render/bounds.h"
#include "engine/render/camera_view.h"
#include "engine/render/frustum.h"

#include <gtest/gtest.h>
#include <glm/gtc/matrix_transform.hpp>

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

}  // namespace
}  // namespace engine
