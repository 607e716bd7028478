// Threading people: which arc the cart takes round a walker, where it stops short, that it trusts a walker's
// motion, that it may always pull away from someone already close, and the way out backward.
#include <gtest/gtest.h>

#include "app/autopilot/local_planner.h"

namespace {

app::CartState cart(float speed = 4.0f) {
  app::CartState c;
  c.forward = {0, 0, 1};
  c.speed = speed;
  c.wheel_base = 1.6f;
  c.max_wheel_angle = 30.0f;
  return c;
}

app::Obstacle walker(float x, float z, glm::vec3 velocity = {0, 0, 0}) {
  app::Obstacle o;
  o.a = o.b = {x, 0, z};
  o.velocity = velocity;
  return o;
}

const app::Footprint kCart{0.7f, 1.3f};
constexpr float kLook = 10.0f;

TEST(AutopilotLocalPlanner, KeepsTheRouteWhenNobodyIsInTheWay) {
  // Someone well off to the side changes nothing.
  auto choice = app::choose_arc(cart(), kCart, 0.2f, {2, 0, 10}, kLook, {walker(-6, 5)}, nullptr);
  EXPECT_TRUE(choice.kept_route);
  EXPECT_FLOAT_EQ(choice.steer, 0.2f);
  EXPECT_GE(choice.free_distance, kLook - 0.5f);
}

TEST(AutopilotLocalPlanner, StopsShortOfAWalkerAheadAndSteersRoundWhereTheFloorAllows) {
  const std::vector<app::Obstacle> ahead{walker(0, 6)};
  // Straight on, the arc ends before the footprint reaches the walker with the safety gap.
  auto straight = app::try_arc(cart(), kCart, 0.0f, 1.0f, kLook, ahead, nullptr);
  EXPECT_LT(straight.free_distance, 6.0f - 1.3f - 0.35f);
  EXPECT_GT(straight.free_distance, 3.0f);
  // Open floor on both sides: it swerves and gets past.
  auto open = app::choose_arc(cart(), kCart, 0.0f, {0, 0, 20}, kLook, ahead, nullptr);
  EXPECT_FALSE(open.kept_route);
  EXPECT_NE(open.steer, 0.0f);
  EXPECT_GT(open.free_distance, straight.free_distance);
  EXPECT_GE(open.clearance, 0.4f);
  // A wall a metre and a half to each side in turn: it swerves the other way.
  for (float wall : {1.5f, -1.5f}) {
    app::FloorCheck floor = [wall](glm::vec3, glm::vec3 to) { return wall > 0 ? to.x < wall : to.x > wall; };
    auto walled = app::choose_arc(cart(), kCart, 0.0f, {0, 0, 20}, kLook, ahead, floor);
    EXPECT_LT(walled.steer * wall, 0.0f) << "wall at x " << wall;
  }
}

TEST(AutopilotLocalPlanner, BoxedInByACrowdFindsNoWayAhead) {
  std::vector<app::Obstacle> crowd;
  for (float x = -6.0f; x <= 6.0f; x += 1.0f) crowd.push_back(walker(x, 3.5f));
  auto choice = app::choose_arc(cart(), kCart, 0.0f, {0, 0, 20}, kLook, crowd, nullptr);
  EXPECT_LT(choice.free_distance, 2.0f);
}

TEST(AutopilotLocalPlanner, TrustsWhereAWalkerIsGoing) {
  // A walker off to the right: standing, the lane is clear; crossing it toward the cart's path, it is not.
  auto standing = app::try_arc(cart(), kCart, 0.0f, 1.0f, kLook, {walker(3, 5)}, nullptr);
  auto crossing = app::try_arc(cart(), kCart, 0.0f, 1.0f, kLook, {walker(3, 5, {-2.5f, 0, 0})}, nullptr);
  EXPECT_GE(standing.free_distance, kLook - 0.5f);
  EXPECT_LT(crossing.free_distance, 6.0f);
}

TEST(AutopilotLocalPlanner, PullsAwayFromSomeoneAlreadyClose) {
  // Right beside the cart's tail, closer than the safety gap: driving on opens the gap, so the arc is free.
  auto away = app::try_arc(cart(0.0f), kCart, 0.0f, 1.0f, kLook, {walker(0.9f, -1.0f)}, nullptr);
  EXPECT_GE(away.free_distance, kLook - 0.5f);
  // Backing straight into that walker is not.
  auto into = app::try_arc(cart(0.0f), kCart, 0.0f, -1.0f, 3.0f, {walker(0.3f, -2.0f)}, nullptr);
  EXPECT_LT(into.free_distance, 0.5f);
}

TEST(AutopilotLocalPlanner, BacksOutWhereThereIsRoomBehind) {
  // Someone straight behind: the way out swings the tail round them, further than backing straight.
  const std::vector<app::Obstacle> behind{walker(-0.4f, -3.2f)};
  auto way = app::choose_reverse(cart(0.0f), kCart, 3.0f, behind, nullptr);
  auto straight = app::try_arc(cart(0.0f), kCart, 0.0f, -1.0f, 3.0f, behind, nullptr);
  EXPECT_GT(way.open_distance, straight.open_distance);
  // Walled in behind: no way out.
  app::FloorCheck no_floor_behind = [](glm::vec3, glm::vec3 to) { return to.z > -0.5f; };
  EXPECT_LT(app::choose_reverse(cart(0.0f), kCart, 3.0f, {}, no_floor_behind).open_distance, 1.5f);
}

}  // namespace
