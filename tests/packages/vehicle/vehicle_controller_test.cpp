/*
 * Drives the cart controller in a headless physics world and checks the resulting motion instead
 * of its internal state. A test sets input through a script call, key, axis or pedal, runs the
 * world for some seconds and reads position, heading, speed or wheel angle. Input stays in force
 * until it is changed, so one call covers a whole run. The cart starts at rest heading +Z, with +X
 * to its right, and each case builds a fresh CartWorld so that no speed carries over. Many bounds
 * follow from a top speed near 16.7 m/s and physics steps of 0.02 s.
 */
#include "packages/vehicle/vehicle_controller.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "cart_world.h"

namespace {

using test::CartWorld;

// Every way a driver can press the throttle must move the cart forward the same way.
TEST(VehicleController, FullThrottleForThreeSecondsDrivesForwardFromEveryInputSource) {
  // One way of pressing the throttle, with a name for the failure messages.
  struct Case {
    std::string name;
    std::function<void(CartWorld&)> press;
  };
  const std::vector<Case> cases = {
      {"script", [](CartWorld& w) { w.controller->set_input(1, 0, 0); }},
      {"keyboard", [](CartWorld& w) { w.world.input().set_key(engine::Key::Up, true); }},
      {"gamepad axis", [](CartWorld& w) { w.world.input().set_axis("throttle", 1.0f); }},
      {"on-screen pedal", [](CartWorld& w) { w.controller->set_throttle_pressed(true); }},
  };
  for (const Case& c : cases) {
    CartWorld w;
    const glm::vec3 start = w.position();
    c.press(w);
    w.run(3.0);
    const glm::vec3 moved = w.position() - start;
    EXPECT_GT(moved.z, 15.0f) << c.name;
    // Three seconds at 16.7 m/s would be 50 m; the run-up from standstill has to cost some of
    // that.
    EXPECT_LT(moved.z, 40.0f) << c.name << ": no faster than the top speed allows";
    EXPECT_NEAR(moved.x, 0.0f, 0.05f) << c.name << ": straight ahead";
    EXPECT_NEAR(w.position().y, w.controller->ride_height, 0.01f)
        << c.name << ": rides level above the floor";
    EXPECT_NEAR(w.controller->speed_kmh(), w.controller->max_speed, 2.0f)
        << c.name << ": reached the top speed";
    EXPECT_GT(w.controller->forward_speed(), 0.0f) << c.name;
  }
}

TEST(VehicleController, ReverseGoesBackwardUpToTheReverseSpeed) {
  CartWorld w;
  w.controller->set_input(-1, 0, 0);
  w.run(4.0);
  EXPECT_LT(w.position().z, -5.0f);
  // Forward speed is in m/s and negative in reverse, while the limit is a positive km/h value,
  // hence the factor 3.6 and the minus sign.
  EXPECT_NEAR(w.controller->forward_speed() * 3.6f, -w.controller->reverse_speed, 1.0f);
}

TEST(VehicleController, ReversePedalWhileRollingForwardBrakesFirst) {
  CartWorld w;
  w.controller->set_input(1, 0, 0);
  w.run(3.0);
  w.controller->set_input(-1, 0, 0);
  w.run(0.5);
  EXPECT_GT(w.controller->forward_speed(), 0.0f) << "still rolling forward, braking at 16 m/s^2 from 16.7 m/s";
  // Half a second of braking leaves about 16.7 - 0.5 * 16 = 8.7 m/s.
  EXPECT_LT(w.controller->forward_speed(), 10.0f);
}

// The player's sensitivity scales a held key's ease-in and a half-pushed stick's lock; a script steers as
// told.
TEST(VehicleController, SteeringSensitivityScalesThePlayersSteeringOnly) {
  // For a key the sensitivity scales the speed of the wheel: 6 locks a second of 30 degrees over
  // three steps give 10.8 degrees at 1.0 and 5.4 at 0.5. For a stick it scales the angle reached:
  // half of 30 degrees is 15, times 1.5 gives 22.5.
  struct Row {
    float sensitivity;
    bool key;     // the D key held, else a stick half right
    float wheel;  // [deg] after 3 physics steps
  } rows[] = {
      {1.0f, true, 3 * 6.0f * 30.0f * 0.02f},
      {0.5f, true, 3 * 3.0f * 30.0f * 0.02f},
      {1.5f, true, 3 * 9.0f * 30.0f * 0.02f},
      {0.5f, false, 7.5f},
      {1.5f, false, 22.5f},
  };
  for (const Row& row : rows) {
    CartWorld w;
    w.controller->steer_sensitivity = row.sensitivity;
    if (row.key) {
      w.world.input().set_typed_key(engine::Key::D, true);
      // Asks for 0.06 s, which run() rounds to 4 frames or 0.067 s, enough for three physics steps
      // and not a fourth.
      w.run(3 * 0.02);
    } else {
      w.world.input().set_axis("steer", 0.5f);
      // Long enough for the wheel to come to rest, since the stick rows test the final angle and
      // not the way there.
      w.run(1.0);
    }
    EXPECT_NEAR(w.controller->wheel_angle(), row.wheel, 0.01f)
        << row.sensitivity << (row.key ? " key" : " stick");
  }
  CartWorld w;
  w.controller->steer_sensitivity = 0.5f;
  w.controller->set_input(0, 1, 0);
  w.run(1.0);
  // Exact, because scripted input must skip the sensitivity altogether.
  EXPECT_EQ(w.controller->wheel_angle(), 30.0f) << "the autopilot's full lock stays full";
}

TEST(VehicleController, SteeringTurnsTheCartToThatSideAndOnlyWhileItRolls) {
  for (float steer : {1.0f, -1.0f}) {
    CartWorld w;
    w.controller->set_input(0, steer, 0);
    w.run(1.0);
    EXPECT_NEAR(w.heading(), 0.0f, 0.5f) << "a standing cart does not turn on the spot";

    w.controller->set_input(0.6f, steer, 0);
    w.run(2.0);
    // Multiplying by steer turns the left case into the right one, so a single bound checks both
    // sides.
    EXPECT_GT(w.heading() * steer, 45.0f) << "steer " << steer << " turns toward +X for right";
    EXPECT_GT(w.position().x * steer, 1.0f);
    EXPECT_EQ(w.controller->wheel_angle(), steer * w.controller->steer_angle);
  }
}

TEST(VehicleController, TheWheelFollowsTheSteeringInputAtSteerSpeed) {
  CartWorld w;
  // Frames and physics steps do not line up: steps(3) runs 4 frames and steps(2) runs 2. The time
  // left over after a step carries into the next call, so the counts below hold only for this
  // sequence of calls.
  auto steps = [&w](int n) { w.run(n * 0.02); };  // frames of 1/60 s, physics steps of 0.02 s
  w.controller->set_input(0, 1, 0);
  steps(3);
  EXPECT_NEAR(w.controller->wheel_angle(), 3 * 6.0f * 30.0f * 0.02f, 0.01f) << "6 locks a second";
  steps(10);
  EXPECT_EQ(w.controller->wheel_angle(), 30.0f);
  w.controller->set_input(0, -0.5f, 0);
  steps(5);
  // Returning moves 10 * 30 * 0.02 = 6 degrees a step, so five steps take the wheel from 30 to
  // exactly 0, where the slower outward speed takes over.
  EXPECT_NEAR(w.controller->wheel_angle(), 30.0f - 5 * 6.0f, 0.01f) << "back to the centre at 10 locks a second";
  steps(2);
  EXPECT_NEAR(w.controller->wheel_angle(), -2 * 3.6f, 0.01f) << "and out the other way at 6";
  steps(10);
  // Half input means half lock: the wheel stops at -15 and does not run on to -30.
  EXPECT_EQ(w.controller->wheel_angle(), -15.0f);

  w.controller->steer_speed = 0.0f;
  w.controller->steer_return_speed = 0.0f;
  w.controller->set_input(0, 1, 0);
  steps(2);
  EXPECT_EQ(w.controller->wheel_angle(), 30.0f) << "0 follows at once";
}

TEST(VehicleController, TurnRateCapsTheYawAtSpeed) {
  CartWorld w;
  w.controller->turn_rate = 20.0f;
  // With the full turn share at top speed and no scrub, turn_rate alone limits the yaw: 20 degrees
  // in one second. The tolerance leaves room for the wheel to ease in.
  w.controller->top_speed_turn_share = 1.0f;
  w.controller->turn_scrub = 0.0f;
  w.controller->set_input(1, 0, 0);
  w.run(3.0);
  const float before = w.heading();
  w.controller->set_input(1, 1, 0);
  w.run(1.0);
  EXPECT_NEAR(w.heading() - before, 20.0f, 3.0f);
}

// Degrees turned in one second of full lock at full throttle, from a run-up of `run_up` seconds, and the
// speed at the end of it.
std::pair<float, float> turn_from(double run_up, float share, float scrub) {
  CartWorld w;
  w.controller->top_speed_turn_share = share;
  w.controller->turn_scrub = scrub;
  w.controller->set_input(1, 0, 0);
  w.run(run_up);
  const float before = w.heading();
  w.controller->set_input(1, 1, 0);
  w.run(1.0);
  // A plain difference is enough only while the turn stays below 180 degrees, where heading()
  // jumps to negative values.
  return {w.heading() - before, w.controller->speed_kmh()};
}

TEST(VehicleController, TheTurnRateFallsWithSpeedAndTurningScrubsSpeed) {
  // The run-up sets the speed at which the turn starts: 0.6 s is still accelerating, 4 s is at top
  // speed. The third run keeps the full turn rate at speed and serves as the reference for the
  // second.
  const auto [slow_turn, slow_speed] = turn_from(0.6, 0.5f, 0.0f);
  const auto [fast_turn, fast_speed] = turn_from(4.0, 0.5f, 0.0f);
  const auto [fast_flat, flat_speed] = turn_from(4.0, 1.0f, 0.0f);
  EXPECT_LT(fast_turn, fast_flat * 0.75f) << "at top speed only about half the turn rate is left";
  EXPECT_GT(fast_turn, 40.0f) << "but the cart still turns";
  EXPECT_GT(slow_turn, 50.0f);
  // Differs from the second run in scrub alone, so the lost speed can only come from turning.
  const auto [scrub_turn, scrubbed_speed] = turn_from(4.0, 0.5f, 0.5f);
  EXPECT_LT(scrubbed_speed, fast_speed - 3.0f) << "a hard turn costs speed";
  EXPECT_GT(scrub_turn, 40.0f);
  (void)slow_speed;
  (void)flat_speed;
}

TEST(VehicleController, TheReversePedalBrakesThenWaitsAtStandstillBeforeReversing) {
  CartWorld w;
  w.controller->set_input(1, 0, 0);
  w.run(2.0);
  w.controller->set_input(-1, 0, 0);
  // -1 marks a moment not seen yet. The loop ends at the first sample that is clearly reversing,
  // or after 200 samples, so a cart that never reverses fails the assertion below instead of
  // hanging the test.
  double stopped_at = -1.0, reversing_at = -1.0;
  for (int i = 0; i < 200 && reversing_at < 0.0; ++i) {
    w.run(0.02);
    const float along = w.controller->forward_speed();
    if (stopped_at < 0.0 && along < 0.05f) stopped_at = i * 0.02;
    if (along < -0.3f) reversing_at = i * 0.02;
  }
  ASSERT_GE(stopped_at, 0.0) << "the pedal brakes the cart to a stop";
  ASSERT_GE(reversing_at, 0.0) << "and then it reverses";
  EXPECT_GE(reversing_at - stopped_at, 0.3) << "after a pause at standstill";
  EXPECT_LT(reversing_at - stopped_at, 0.8);

  CartWorld still;  // from standstill the reverse pedal reverses at once
  still.controller->set_input(-1, 0, 0);
  still.run(0.3);
  EXPECT_LT(still.controller->forward_speed(), -0.3f);
}

TEST(VehicleController, BrakeStopsTheCartSoonerThanCoasting) {
  // Gives the distance from releasing the throttle to standstill after the same run-up each time.
  // Coasting gets 8 seconds because it takes longer, and the speed check makes sure the distance
  // is a complete one.
  auto stop_distance = [](bool brake) {
    CartWorld w;
    w.controller->set_input(1, 0, 0);
    w.run(3.0);
    const float from = w.position().z;
    w.controller->set_input(0, 0, brake ? 1.0f : 0.0f);
    w.run(brake ? 2.0 : 8.0);
    EXPECT_LT(w.controller->speed_kmh(), 0.5f) << (brake ? "braked" : "coasted") << " to a halt";
    return w.position().z - from;
  };
  const float braked = stop_distance(true);
  const float coasted = stop_distance(false);
  EXPECT_GT(braked, 3.0f);
  // Stopping distance is v^2 / 2a: 16.7^2 / 32 is about 8.7 m.
  EXPECT_LT(braked, 12.0f) << "16.7 m/s at 16 m/s^2 and more stops in under 9 m";
  EXPECT_GT(coasted, braked * 1.5f);
}

TEST(VehicleController, GripTakesOutSidewaysSlipAndTheHandbrakeLetsItSlide) {
  auto slip_after = [](bool handbrake) {
    CartWorld w;
    w.controller->set_input(1, 0, 0);
    w.run(2.0);
    w.controller->set_handbrake(handbrake);
    // The cart heads +Z, so a push along X is pure sideways slip, which grip should remove and the
    // handbrake should leave mostly alone.
    w.body->set_velocity(w.body->velocity() + glm::vec3(5, 0, 0));
    w.run(0.5);
    return std::abs(w.body->velocity().x);
  };
  EXPECT_LT(slip_after(false), 0.1f);
  EXPECT_GT(slip_after(true), 1.0f);
}

TEST(VehicleController, KinematicBodyStaysWhereItIsAndDrivesAgainOnceReleased) {
  CartWorld w;
  w.controller->set_input(1, 0.5f, 0);
  w.run(1.0);
  // Frozen in mid-turn with the throttle still held, so both position and heading would change if
  // the controller kept driving the body.
  w.body->set_kinematic(true);
  const glm::vec3 frozen = w.position();
  const float heading = w.heading();
  w.run(2.0);
  EXPECT_EQ(w.position(), frozen);
  EXPECT_EQ(w.heading(), heading);

  // No new input is given: the command from before the freeze must still be in force.
  w.body->set_kinematic(false);
  w.run(1.0);
  EXPECT_GT(glm::length(w.position() - frozen), 1.0f);
}

TEST(VehicleController, DisabledControlsIgnoreEveryInput) {
  CartWorld w;
  const glm::vec3 start = w.position();
  w.controller->controls_enabled = false;
  w.controller->set_input(1, 1, 0);
  w.controller->set_throttle_pressed(true);
  w.world.input().set_key(engine::Key::W, true);
  w.run(2.0);
  EXPECT_LT(glm::length(w.position() - start), 0.05f);

  w.controller->controls_enabled = true;
  // The held key belongs to the world's input and not to the controller, so clearing the scripted
  // input leaves W pressed and the cart moves off.
  w.controller->clear_input();
  w.run(1.0);
  EXPECT_GT(w.position().z, 1.0f) << "the keyboard still holds W";
}

TEST(VehicleController, NoDriveWhileInTheAir) {
  CartWorld w;
  w.cart->set_position({0, 4, 0});
  w.controller->set_input(1, 0, 0);
  // At ordinary gravity a 4 m fall takes about 0.9 s, so after 0.3 s the cart is well clear of the
  // floor and full throttle must not push it along.
  w.run(0.3);
  EXPECT_FALSE(w.controller->grounded());
  EXPECT_NEAR(w.position().z, 0.0f, 0.01f);
  w.run(2.0);
  EXPECT_TRUE(w.controller->grounded());
  EXPECT_GT(w.position().z, 2.0f) << "drives off once landed";
}

// A simple pursuit driver takes the cart round a 24 m square: aim at the next corner, slow into the turn.
TEST(VehicleController, ScriptedDriveReachesEveryCornerOfTheCourse) {
  CartWorld w;
  const std::vector<glm::vec3> corners = {{0, 0, 24}, {24, 0, 24}, {24, 0, 0}, {0, 0, 0}};
  std::vector<double> reached_at;
  std::size_t next = 0;
  // Allows at most 3600 frames, one minute of game time, so a stuck cart ends in the assertion
  // below.
  for (int frame = 0; frame < 60 * 60 && next < corners.size(); ++frame) {
    glm::vec3 to = corners[next] - w.position();
    to.y = 0;
    // Within 2 m counts as reached. The next pass aims at the following corner before another
    // frame is run.
    if (glm::length(to) < 2.0f) {
      reached_at.push_back(w.world.clock().time);
      ++next;
      continue;
    }
    const float bearing = glm::degrees(std::atan2(to.x, to.z)) - w.heading();
    // Wraps the difference into -180 to 180 so the cart turns the short way: bearing -170 against
    // heading 170 gives -340, which becomes 20 to the right.
    const float error = std::remainder(bearing, 360.0f);
    // Steering is proportional up to 20 degrees of error, so 10 degrees give half lock and 20 or
    // more give full lock. Beyond 30 degrees the throttle drops to keep the turn tight.
    w.controller->set_input(std::abs(error) > 30.0f ? 0.3f : 0.8f, std::clamp(error / 20.0f, -1.0f, 1.0f), 0);
    w.world.tick(CartWorld::kFrame);
  }
  // Stops the test here if no corner was reached, since back() on an empty vector is undefined.
  ASSERT_EQ(reached_at.size(), corners.size()) << "stuck before corner " << next << " at x=" << w.position().x
                                               << " z=" << w.position().z;
  EXPECT_LT(reached_at.back(), 30.0);
}

// Nothing the mall throws at the cart rolls it over, even on a body whose scene froze no rotation axis.
TEST(VehicleController, KeepsTheCartUprightWhenTiltedOrShoved) {
  struct Case {
    std::string name;
    std::function<void(CartWorld&)> upset;
  };
  const std::vector<Case> cases = {
      {"spawned tilted",
       [](CartWorld& w) { w.cart->set_rotation(glm::angleAxis(glm::radians(40.0f), glm::vec3(0, 0, 1))); }},
      {"spun about its long axis",
       [](CartWorld& w) {
         w.body->set_angular_velocity({0, 0, 8});
       }},
      {"rammed from the side",
       [](CartWorld& w) {
         engine::SceneObject& ram = w.world.create_object("Ram");
         // The ram flies level because its gravity is off. It spans heights 0.9 to 1.5 and so hits
         // the cart near the top edge of its 1 m box, where a blow tips it most. The gap of about
         // 2.8 m closes in 0.19 s, well inside the run.
         ram.set_position({-4, 1.2f, 0});
         auto& rb = ram.add_component<engine::RigidBody>();
         // Twice the mass of the cart.
         rb.edit_def().mass = 800.0f;
         rb.edit_def().gravity = false;
         ram.add_component<engine::BoxShape>().size = {1, 0.6f, 1};
         rb.set_velocity({15, 0, 0});
       }},
  };
  for (const Case& c : cases) {
    CartWorld w;
    // CartWorld freezes tilt about X and Z. Freeing the axes leaves the controller itself as the
    // only thing that can right the cart.
    w.body->edit_def().frozen.rotation = {false, false, false};
    c.upset(w);
    w.controller->set_input(0.5f, 0, 0);
    w.run(2.0);
    // Allows a tilt of about 2.6 degrees, whose cosine is 0.999.
    EXPECT_GT(w.cart->up().y, 0.999f) << c.name;
    EXPECT_NEAR(w.position().y, w.controller->ride_height, 0.05f) << c.name;
    EXPECT_GT(w.controller->forward_speed(), 3.0f) << c.name << ": still drives";
  }
}

}  // namespace
