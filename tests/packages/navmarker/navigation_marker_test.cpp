/*
 * Checks which navigation markers count as active in a world, and where a marker's world position
 * lands on the screen. The first test changes objects and components and reads the list again
 * after each step. The second projects points through a fixed camera and needs no world at all.
 */
#include <gtest/gtest.h>

#include <glm/gtc/matrix_transform.hpp>

#include "engine/behaviour/registry.h"
#include "engine/scene/world.h"
#include "packages/navmarker/navigation_marker.h"

namespace {

TEST(NavigationMarker, DisabledDestroyedOrInactiveMarkersAreNotShown) {
  engine::World world;
  auto& point = world.create_object("ParkingPoint");
  point.set_position({4, 0, 9});
  auto& marker = point.add_component<pkg::NavigationMarker>();
  auto& other = world.create_object("Other").add_component<pkg::NavigationMarker>();
  EXPECT_EQ(pkg::active_markers(world), (std::vector<const pkg::NavigationMarker*>{&marker, &other}));
  // The object stands at height 0, so the marker's default offset lifts it by 2.
  EXPECT_EQ(marker.world_position(), glm::vec3(4, 2, 9));

  other.object().set_active(false);
  marker.set_enabled(false);
  EXPECT_TRUE(pkg::active_markers(world).empty());
  world.destroy(marker);
  other.object().set_active(true);
  EXPECT_EQ(pkg::active_markers(world), (std::vector<const pkg::NavigationMarker*>{&other}));
  world.tick(1.0 / 60.0);  // the destroyed component is removed at the frame's end
  EXPECT_EQ(pkg::active_markers(world), (std::vector<const pkg::NavigationMarker*>{&other}));
  EXPECT_EQ(point.find_component<pkg::NavigationMarker>(), nullptr);
}

TEST(NavigationMarker, ProjectionPlacesOnScreenMarkersAndPinsOthersToTheEdge) {
  // Camera at the origin looking down -Z (the view matrix convention of glm), 90 degree vertical view.
  const glm::vec2 screen{1280, 720};
  glm::mat4 proj = glm::perspective(glm::radians(90.0f), screen.x / screen.y, 0.1f, 500.0f);
  glm::mat4 view = glm::lookAt(glm::vec3(0), glm::vec3(0, 0, -1), glm::vec3(0, 1, 0));
  glm::mat4 vp = proj * view;
  const float margin = 32;

  auto ahead = pkg::project_marker({0, 0, -10}, vp, glm::vec3(0), screen, margin);
  EXPECT_TRUE(ahead.on_screen);
  EXPECT_NEAR(ahead.position.x, 640, 1e-3);
  EXPECT_NEAR(ahead.position.y, 360, 1e-3);
  EXPECT_FLOAT_EQ(ahead.distance, 10);

  auto above = pkg::project_marker({0, 5, -10}, vp, glm::vec3(0), screen, margin);
  EXPECT_TRUE(above.on_screen);
  EXPECT_LT(above.position.y, 360) << "screen y grows downwards";

  // At 10 m ahead the view reaches about 17.8 m to each side (10 * 1280 / 720), so x = 100 is far
  // outside and the marker is pinned one margin from the edge.
  auto right = pkg::project_marker({100, 0, -10}, vp, glm::vec3(0), screen, margin);
  EXPECT_FALSE(right.on_screen);
  EXPECT_NEAR(right.position.x, 1280 - margin, 1e-3);
  EXPECT_NEAR(right.position.y, 360, 1e-3);
  EXPECT_NEAR(right.angle, 0, 1e-5);

  // Behind and to the left: the arrow points left (turn that way), not mirrored to the right.
  auto behind = pkg::project_marker({-5, 0, 10}, vp, glm::vec3(0), screen, margin);
  EXPECT_FALSE(behind.on_screen);
  EXPECT_NEAR(behind.position.x, margin, 1e-3);
}

}  // namespace
