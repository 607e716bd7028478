// The mall level's on-screen pedals and steering buttons drive the cart with the pointer alone, as a player on
// a touch screen (or with a mouse) does: held presses on the controls move the active cart, presses elsewhere
// do not.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "tests/scenario/scenario.h"

using nlohmann::json;
using scenario::Scenario;

namespace {

// Interface units (1280 x 720): the centres of the controls in Canvas/VehicleControls.
const json kLeft = {190, 590};
const json kGas = {1090, 590};
const json kBrake = {940, 590};
const json kNowhere = {640, 450};

// Level 1 starts the cart at the entrance gate facing +x (heading 90).
constexpr double kSpawnX = -20.0;

json after_mission(const json& steps) {
  json all = json::array({
      {{"wait_active", "Canvas/MissionBox/OkBtn"}, {"timeout", 30}},
      {{"press", "Canvas/MissionBox/OkBtn"}},
      {{"wait_active", "Canvas/VehicleControls/Gas"}, {"timeout", 10}},
  });
  for (const auto& step : steps) all.push_back(step);
  return all;
}

const json* active_cart(const json& report) {
  for (const auto& v : report["vehicles"])
    if (v.value("active", false) && v.value("path", "").rfind("ConfiguredVehicles/", 0) == 0) return &v;
  return nullptr;
}

}  // namespace

TEST(PolishControls, PointerOnTheOnScreenControlsDrivesTheMallCart) {
  struct Case {
    const char* why;
    json steps;
    double min_speed, max_speed;  // km/h at the end of the run
    double min_dx, max_dx;        // metres moved along +x from the spawn
    double min_heading, max_heading;
  };
  const Case cases[] = {
      {"nothing pressed: the cart stands", json::array(), 0, 1, -0.5, 0.5, 85, 95},
      {"a press beside the controls does nothing", json::array({{{"after", 0.2}, {"pointer_down", kNowhere}}}),
       0, 1, -0.5, 0.5, 85, 95},
      {"GO held drives forward", json::array({{{"after", 0.2}, {"pointer_down", kGas}}}), 15, 1000, 5, 1000, 80,
       100},
      {"BRAKE held from a standstill backs up", json::array({{{"after", 0.2}, {"pointer_down", kBrake}}}), 3, 1000,
       -1000, -2, 80, 100},
      {"GO, then < held turns the rolling cart left",
       json::array({{{"after", 0.2}, {"pointer_down", kGas}},
                    {{"after", 1.5}, {"pointer_up", kGas}},
                    {{"after", 0.1}, {"pointer_down", kLeft}}}),
       0, 1000, 1, 1000, -180, 75},
      {"GO released: the cart rolls out and stops",
       json::array({{{"after", 0.2}, {"pointer_down", kGas}}, {{"after", 1.0}, {"pointer_up", kGas}}}), 0, 1, 1,
       1000, 80, 100},
  };
  for (const Case& c : cases) {
    Scenario s("polish_controls");
    s.args({"--level", "1", "--vehicle", "1", "--seconds", "10"});
    auto r = s.script(after_mission(c.steps)).run();
    ASSERT_EQ(r.exit_code, 0) << c.why << "\n" << r.stderr_text;
    EXPECT_FALSE(scenario::logged(r.report, "script: timed out")) << c.why;
    const json* cart = active_cart(r.report);
    ASSERT_NE(cart, nullptr) << c.why << ": no active cart in " << r.report["vehicles"].dump();
    const double speed = (*cart)["speed_kmh"].get<double>();
    const double dx = (*cart)["position"][0].get<double>() - kSpawnX;
    const double heading = (*cart)["heading"].get<double>();
    EXPECT_GE(speed, c.min_speed) << c.why;
    EXPECT_LE(speed, c.max_speed) << c.why;
    EXPECT_GE(dx, c.min_dx) << c.why;
    EXPECT_LE(dx, c.max_dx) << c.why;
    EXPECT_GE(heading, c.min_heading) << c.why;
    EXPECT_LE(heading, c.max_heading) << c.why;
    EXPECT_TRUE((*cart)["grounded"].get<bool>()) << c.why;
  }
}
