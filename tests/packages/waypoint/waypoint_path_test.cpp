/*
 * Checks the geometry of a waypoint path at two levels. PathShape is built from a plain list of
 * points and answers questions by distance along the path, so most cases need no world.
 * WaypointPath takes its points from child objects in a world, and the last case changes those
 * children and reads the points and shape again.
 */
#include "packages/waypoint/waypoint_path.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "waypoint_world.h"

namespace {

using waypoint_test::lay_path;

// An L: 10 m along +X, then 5 m along +Z. Closed, a diagonal of sqrt(125) m runs back to the start.
const std::vector<glm::vec3> kL = {{0, 0, 0}, {10, 0, 0}, {10, 0, 5}};
const float kDiagonal = std::sqrt(125.0f);

// Compares by distance rather than exactly, since positions along the diagonal carry rounding
// error.
void expect_near(glm::vec3 got, glm::vec3 want, const std::string& what) {
  EXPECT_LT(glm::length(got - want), 1e-4f) << what << ": got " << got.x << ", " << got.y << ", " << got.z;
}

TEST(PathShape, PositionsAlongOpenAndClosedPaths) {
  struct Case {
    bool closed;
    float distance;
    glm::vec3 at;
    std::size_t segment;
  };
  // A distance that falls on a corner belongs to the segment that starts there, so 10 gives
  // segment 1. The closed lap is about 26.18 m: lap + 4 wraps to 4, and -1 wraps to 1 m before the
  // start, on the diagonal.
  const std::vector<Case> cases = {
      {false, 0.0f, {0, 0, 0}, 0},
      {false, 4.0f, {4, 0, 0}, 0},
      {false, 10.0f, {10, 0, 0}, 1},
      {false, 12.0f, {10, 0, 2}, 1},
      {false, 15.0f, {10, 0, 5}, 1},   // the end belongs to the last segment
      {false, -3.0f, {0, 0, 0}, 0},    // open paths clamp
      {false, 99.0f, {10, 0, 5}, 1},
      {true, 15.0f + kDiagonal / 2, {5, 0, 2.5f}, 2},
      {true, 15.0f + kDiagonal + 4.0f, {4, 0, 0}, 0},  // closed paths wrap
      {true, -1.0f, glm::vec3(10, 0, 5) / kDiagonal, 2},  // 1 m short of closing the loop
  };
  for (const Case& c : cases) {
    pkg::PathShape shape(kL, c.closed);
    const std::string what = (c.closed ? "closed at " : "open at ") + std::to_string(c.distance);
    expect_near(shape.position_at(c.distance), c.at, what);
    EXPECT_EQ(shape.segment_at(c.distance), c.segment) << what;
  }
  EXPECT_FLOAT_EQ(pkg::PathShape(kL, false).length(), 15.0f);
  EXPECT_FLOAT_EQ(pkg::PathShape(kL, true).length(), 15.0f + kDiagonal);
  EXPECT_EQ(pkg::PathShape(kL, true).segment_count(), 3u);
  EXPECT_FLOAT_EQ(pkg::PathShape(kL, true).distance_of_point(2), 15.0f);
}

TEST(PathShape, ClosestPlaceAndPointToAPosition) {
  pkg::PathShape open(kL, false);
  // The nearest place is found on the segments, not just at the corners: (5, -3) drops onto the
  // first leg at 5 m, and (12, 3) onto the second at 10 + 3 = 13 m. A position before the start
  // clamps to 0.
  EXPECT_FLOAT_EQ(open.closest_distance({5, 0, -3}), 5.0f);
  EXPECT_FLOAT_EQ(open.closest_distance({12, 1, 3}), 13.0f);
  EXPECT_FLOAT_EQ(open.closest_distance({-4, 0, -4}), 0.0f);
  EXPECT_EQ(open.closest_point({9, 0, 4}), 2u);
  EXPECT_EQ(open.closest_point({6, 0, 0}), 1u);

  pkg::PathShape closed(kL, true);
  // Nearer the closing diagonal than either leg.
  EXPECT_NEAR(closed.closest_distance({4, 0, 3}), 15.0f + 70.0f / kDiagonal, 1e-4f);
}

TEST(PathShape, EmptyAndSinglePointPathsStayPut) {
  pkg::PathShape none({}, true);
  EXPECT_TRUE(none.empty());
  EXPECT_EQ(none.length(), 0.0f);
  EXPECT_EQ(none.position_at(3.0f), glm::vec3(0.0f));
  EXPECT_EQ(none.closest_distance({1, 2, 3}), 0.0f);

  // One point makes no segment even when closed, so there is no length to wrap by and each
  // distance gives the point itself.
  pkg::PathShape one({{2, 0, 7}}, true);
  EXPECT_EQ(one.segment_count(), 0u);
  EXPECT_EQ(one.position_at(5.0f), glm::vec3(2, 0, 7));
  EXPECT_EQ(one.closest_point({100, 0, 0}), 0u);
}

TEST(WaypointPath, PointsAreTheChildrenInOrderWhereverTheyAreNow) {
  engine::World world;
  pkg::WaypointPath& path = lay_path(world, "Path", kL, true);
  path.object().set_position({0, 0, 100});  // moving the path moves its points
  path.object().child(1)->set_active(false);  // a switched-off point is still a place on the path
  ASSERT_EQ(path.point_count(), 3u);
  expect_near(path.point(1), {10, 0, 100}, "point 1");
  path.object().child(2)->set_position({10, 0, 110});
  const std::vector<glm::vec3> points = path.points();
  ASSERT_EQ(points.size(), 3u);
  expect_near(points[0], {0, 0, 100}, "first");
  expect_near(points[2], {10, 0, 110}, "moved at run time");
  EXPECT_TRUE(path.shape().closed());
  // The points now stand at (0, 100), (10, 100) and (10, 110) in x and z: two legs of 10 m and a
  // closing side of sqrt(200).
  EXPECT_FLOAT_EQ(path.shape().length(), 20.0f + std::sqrt(200.0f));
}

}  // namespace
