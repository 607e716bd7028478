/*
 * Checks pure geometry, with no window: a marker's projected place and the size of its name plate
 * go into lay_out_marker, and the arrow's three points and the plate's rectangle come out. One
 * test keeps them all within the free band of the screen, the other checks which way an edge arrow
 * points and on which side its plate sits.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "app/desktop/marker_painter.h"

namespace app {
namespace {

// The top bar (pause, timer, coins, speed, the leg's instruction) reaches 185 units down on the 1280x720
// design screen and the pedals start 80 above the bottom; the guidance must never cover either.
constexpr glm::vec2 kScreen(1280.0f, 720.0f);
constexpr float kTopBarBottom = 185.0f, kPedalsTop = 720.0f - 80.0f;

// The borders do not count: a tip that just touches the plate is still visible.
bool overlaps(glm::vec2 min_a, glm::vec2 max_a, glm::vec2 point) {
  return point.x > min_a.x && point.x < max_a.x && point.y > min_a.y && point.y < max_a.y;
}

TEST(MarkerLayout, ArrowAndPlateStayClearOfTheTopBarAndThePedals) {
  const float pi = 3.14159265f;
  struct {
    const char* what;
    pkg::MarkerProjection projection;
  } cases[] = {
      {"in view under the speed panel", {{1200.0f, 150.0f}, true, 0.0f, 70.0f}},
      {"in view at the top edge", {{640.0f, 10.0f}, true, 0.0f, 20.0f}},
      {"in view in the middle", {{640.0f, 400.0f}, true, 0.0f, 20.0f}},
      {"off to the right, high", {{1224.0f, 56.0f}, false, -pi / 5.0f, 70.0f}},
      {"off to the right", {{1224.0f, 360.0f}, false, 0.0f, 70.0f}},
      {"behind, up the screen", {{640.0f, 56.0f}, false, -pi / 2.0f, 70.0f}},
      {"off to the left, low", {{56.0f, 664.0f}, false, pi * 0.8f, 70.0f}},
      {"below", {{640.0f, 664.0f}, false, pi / 2.0f, 70.0f}},
  };
  const glm::vec2 plate(260.0f, 34.0f);
  for (const auto& c : cases) {
    const MarkerLayout at = lay_out_marker(c.projection, plate, kScreen);
    // The plate's sides are parallel to the axes, so its two opposite corners stand for the whole
    // rectangle. The case at y = 10 shows the work: its points must end up at 185 or lower on the
    // screen.
    for (glm::vec2 corner : {at.tip, at.left, at.right, at.plate_min, at.plate_max}) {
      EXPECT_GE(corner.y, kTopBarBottom) << c.what;
      EXPECT_LE(corner.y, kPedalsTop) << c.what;
      EXPECT_GE(corner.x, 0.0f) << c.what;
      EXPECT_LE(corner.x, kScreen.x) << c.what;
    }
    EXPECT_NEAR(at.plate_max.x - at.plate_min.x, plate.x, 1e-3f) << c.what;
    EXPECT_FALSE(overlaps(at.plate_min, at.plate_max, at.tip))
        << c.what << ": the plate hides the arrow's tip";
  }
}

// Angle 0 points right and pi points left; the plate goes on the opposite side, towards the
// middle.
TEST(MarkerLayout, AnEdgeArrowPointsTheWayToTurnWithItsPlateBehindIt) {
  const MarkerLayout right =
      lay_out_marker({{1224.0f, 360.0f}, false, 0.0f, 70.0f}, {200.0f, 34.0f}, kScreen);
  EXPECT_GT(right.tip.x, right.left.x);
  EXPECT_LT(right.plate_max.x, right.tip.x) << "the plate sits on the screen side of the arrow";
  const MarkerLayout left =
      lay_out_marker({{56.0f, 360.0f}, false, 3.14159265f, 70.0f}, {200.0f, 34.0f}, kScreen);
  EXPECT_LT(left.tip.x, left.left.x);
  EXPECT_GT(left.plate_min.x, left.tip.x);
}

}  // namespace
}  // namespace app
