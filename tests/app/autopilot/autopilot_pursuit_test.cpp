// Pure-pursuit steering and the speed plan: which way the cart steers, how fast it may go into corners and the
// goal, and the pedals that follow from a speed error.
#include <gtest/gtest.h>

#include "app/autopilot/pursuit.h"

namespace {

app::CartState cart_at_origin(float speed = 5.0f) {
  app::CartState c;
  c.position = {0, 0, 0};
  c.forward = {0, 0, 1};
  c.speed = speed;
  return c;
}

TEST(AutopilotPursuit, SteersTowardTheRoute) {
  const app::DrivingTune tune;
  struct Case {
    glm::vec3 goal;
    float min_steer, max_steer;
  } cases[] = {
      {{0, 0, 30}, -0.01f, 0.01f},   // straight ahead
      {{10, 0, 10}, 0.2f, 1.0f},     // ahead right
      {{-10, 0, 10}, -1.0f, -0.2f},  // ahead left
      {{3, 0, -20}, 1.0f, 1.0f},     // behind on the right: full lock that way
      {{-3, 0, -20}, -1.0f, -1.0f},
  };
  for (const Case& c : cases) {
    std::size_t progress = 0;
    auto cmd = app::pursue(cart_at_origin(), {{0, 0, 0}, c.goal}, progress, tune);
    EXPECT_GE(cmd.steer, c.min_steer) << c.goal.x << "," << c.goal.z;
    EXPECT_LE(cmd.steer, c.max_steer) << c.goal.x << "," << c.goal.z;
  }
  // Backing up, the same carrot needs the opposite lock.
  std::size_t progress = 0;
  auto reverse = app::pursue(cart_at_origin(-2.0f), {{0, 0, 0}, {10, 0, 10}}, progress, tune);
  EXPECT_LT(reverse.steer, 0.0f);
}

TEST(AutopilotPursuit, SlowsForCornersAndStopsAtTheGoal) {
  app::DrivingTune tune;
  std::size_t p1 = 0, p2 = 0, p3 = 0;
  // Straight for 60 m: cruise.
  auto straight = app::pursue(cart_at_origin(), {{0, 0, 0}, {0, 0, 60}}, p1, tune);
  EXPECT_FLOAT_EQ(straight.target_speed, tune.cruise_speed);
  EXPECT_NEAR(straight.remaining, 60.0f, 1e-3f);
  // A right angle 6 m ahead (then a long leg): slower than cruise, not below the corner speed.
  auto corner = app::pursue(cart_at_origin(), {{0, 0, 0}, {0, 0, 6}, {60, 0, 6}}, p2, tune);
  EXPECT_LT(corner.target_speed, tune.cruise_speed);
  EXPECT_GE(corner.target_speed, tune.corner_speed * 0.35f);
  // At the goal: stop.
  auto goal = app::pursue(cart_at_origin(), {{0, 0, -0.2f}, {0, 0, 0.3f}}, p3, tune);
  EXPECT_FLOAT_EQ(goal.target_speed, 0.0f);
}

TEST(AutopilotPursuit, ProgressOnlyMovesForward) {
  const app::DrivingTune tune;
  // A route that comes back past its start: the cart near the start stays on the first leg.
  std::vector<glm::vec3> route{{0, 0, 0}, {0, 0, 20}, {2, 0, 20}, {2, 0, 0}};
  std::size_t progress = 0;
  app::pursue(cart_at_origin(), route, progress, tune);
  EXPECT_EQ(progress, 0u);
  app::CartState later = cart_at_origin();
  later.position = {1, 0, 20.5f};
  app::pursue(later, route, progress, tune);
  EXPECT_GE(progress, 1u);
  std::size_t before = progress;
  app::pursue(cart_at_origin(), route, progress, tune);  // back near the start: no going back
  EXPECT_GE(progress, before);
}

TEST(AutopilotPedals, FollowTheSpeedError) {
  struct Case {
    float speed, target;
    bool throttle, brake;
  } cases[] = {
      {0.0f, 5.0f, true, false},  // pull away
      {5.0f, 5.2f, true, false},  // hold
      {8.0f, 3.0f, false, true},  // too fast: brake
      {2.0f, 0.0f, false, true},  // stop
  };
  for (const Case& c : cases) {
    app::Pedals p = app::speed_control(c.speed, c.target);
    EXPECT_EQ(p.throttle > 0.0f, c.throttle) << c.speed << " -> " << c.target;
    EXPECT_EQ(p.brake > 0.0f, c.brake) << c.speed << " -> " << c.target;
  }
}

}  // namespace
