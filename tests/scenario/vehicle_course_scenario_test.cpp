// The cart package under scripted input in the real binary: a lap of a walled ring course (a 24 m island
// inside 40 m of walls, an 8 m corridor round it), four left turns at full throttle, then the brake. The
// script is open-loop, so the run is the same every time; the report's cart pose is read after each turn.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "tests/scenario/scenario.h"

namespace {

using nlohmann::json;

constexpr double kTurn = 0.74;       // full left lock at top speed turns the cart through 90 degrees
constexpr double kFirstLeg = 2.4;    // from the start to the first turn, speeding up
constexpr double kStraight = 1.95;   // corridor between two turns at top speed

json lap_script() {
  json steps = json::array();
  double previous = 0.0;
  auto drive = [&](double throttle, double steer, double seconds) {
    steps.push_back({{"after", previous}, {"drive", {{"throttle", throttle}, {"steer", steer}, {"seconds", seconds}}}});
    previous = seconds;
  };
  drive(1, 0, kFirstLeg);
  for (int corner = 0; corner < 4; ++corner) {
    drive(1, -1, kTurn);
    if (corner < 3) drive(1, 0, kStraight);
  }
  steps.push_back({{"after", previous}, {"axis", {{"brake", 1.0}}}});
  return steps;
}

json cart_after(scenario::Scenario& s, double seconds) {
  s.reset_args().args({"--flow", "vehicle_course", "--seconds", std::to_string(seconds)}).script(lap_script());
  scenario::Result r = s.run();
  EXPECT_EQ(r.exit_code, 0) << r.stderr_text;
  if (!r.report.is_object() || !r.report.contains("vehicles") || r.report["vehicles"].empty()) {
    ADD_FAILURE() << "no cart in the report after " << seconds << " s";
    return json::object();
  }
  EXPECT_EQ(r.report["scene"], "VehicleCourse");
  return r.report["vehicles"][0];
}

float heading_error(float heading, float want) { return std::abs(std::remainder(heading - want, 360.0f)); }

TEST(VehicleCourse, ScriptedLapTakesTheCartRoundEveryCornerAndBrakesToAHalt) {
  scenario::Scenario s("vehicle_course");
  struct Checkpoint {
    double at;           // seconds into the run
    float x, z;          // where the cart should be, +- 3 m
    float heading;       // degrees clockwise from +Z
  };
  const double t1 = kFirstLeg + kTurn + 0.1;  // the wheel takes a moment to come back straight
  const double t2 = t1 + kStraight + kTurn;
  const double t3 = t2 + kStraight + kTurn;
  const double t4 = t3 + kStraight + kTurn;
  const std::vector<Checkpoint> checkpoints = {
      {t1, 11.0f, 16.0f, -90.0f},   // round the north-east corner, heading west
      {t2, -16.0f, 11.0f, 180.0f},  // north-west, heading south
      {t3, -11.0f, -16.0f, 90.0f},  // south-west, heading east
      {t4, 16.0f, -11.0f, 0.0f},    // south-east, heading north again
  };
  for (const Checkpoint& c : checkpoints) {
    SCOPED_TRACE("after " + std::to_string(c.at) + " s");
    json cart = cart_after(s, c.at);
    ASSERT_TRUE(cart.contains("position"));
    const float x = cart["position"][0], y = cart["position"][1], z = cart["position"][2];
    EXPECT_LT(std::hypot(x - c.x, z - c.z), 3.0f) << "at " << x << ", " << z;
    EXPECT_LT(heading_error(cart["heading"], c.heading), 10.0f) << cart["heading"];
    const float ring = std::max(std::abs(x), std::abs(z));
    EXPECT_GT(ring, 12.7f) << "clear of the island";
    EXPECT_LT(ring, 19.3f) << "clear of the outer walls";
    EXPECT_GT(cart["speed_kmh"].get<float>(), 35.0f) << "no wall slowed it down";
    EXPECT_NEAR(y, 0.15f, 0.02f);
    EXPECT_TRUE(cart["grounded"]);
    EXPECT_TRUE(cart["upright"]);
  }

  json end = cart_after(s, t4 + 2.5);
  ASSERT_TRUE(end.contains("position"));
  EXPECT_LT(end["speed_kmh"].get<float>(), 0.5f) << "the brake held it";
  EXPECT_LT(std::hypot(end["position"][0].get<float>() - 16.0f, end["position"][2].get<float>() + 8.0f), 3.0f)
      << "back where the lap started: " << end["position"];
  EXPECT_TRUE(end["upright"]);
}

TEST(VehicleCourse, ArrowKeysDriveAndSteerTheCart) {
  scenario::Scenario s("vehicle_course_keys");
  s.args({"--flow", "vehicle_course", "--seconds", "2"});
  s.script(json::array({{{"frame", 1}, {"key_down", "Up"}},
                        {{"after", 1.5}, {"key_down", "Left"}},
                        {{"after", 0.3}, {"key_up", "Left"}}}));
  scenario::Result r = s.run();
  ASSERT_EQ(r.exit_code, 0) << r.stderr_text;
  const json& cart = r.report["vehicles"][0];
  EXPECT_GT(cart["position"][2].get<float>(), 2.0f) << "10 m on from the start: " << cart["position"];
  EXPECT_LT(cart["heading"].get<float>(), -20.0f) << "Left turns it toward -X";
  EXPECT_GT(cart["speed_kmh"].get<float>(), 30.0f);
}

}  // namespace
