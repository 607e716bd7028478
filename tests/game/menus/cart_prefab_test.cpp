// The four cart prefabs are drivable carts as well as showroom pieces: each settles on a floor, drives off
// under throttle, steers, and stays upright.
#include <gtest/gtest.h>

#include <fstream>

#include "packages/vehicle/vehicle_controller.h"
#include "tests/game/menus/menu_world.h"
#include "tests/support/scratch_dir.h"

namespace {

// Builds a throwaway scene with a floor and one cart, drives it for a set time and returns what
// was measured. drive() starts a fresh world per run, lets the cart settle for a second, then
// applies full throttle and holds it. The test compares a straight run with a short steered one.
// The position returned is the displacement since the throttle went on, not a place in the world.
struct Drive {
  glm::vec3 position;
  float heading_change;  // degrees about the vertical
  float tilt;            // degrees the cart's up leans away from world up
  bool grounded;
};

Drive drive(int cart, float steer, double seconds) {
  test::MenuWorld w("cart_prefab");
  const testsupport::ScratchDir scratch("cart-scene");
  EXPECT_FALSE(scratch.path().empty());
  // A function that returns a value cannot use ASSERT, so each setup failure is recorded and a
  // zeroed Drive returned; its false grounded fails the straight run's check too.
  if (scratch.path().empty()) return {};
  const auto file = scratch / "cart_test.json";
  // The temporary stream closes at the end of this statement, so load_scene reads a complete file.
  // The floor is 1 thick and centred at -0.5, which puts its top at y = 0.
  std::ofstream(file) << R"({"name": "CartTest", "objects": [
      {"name": "Floor", "components": [{"type": "BoxShape", "size": [400, 1, 400], "center": [0, -0.5, 0]}]},
      {"prefab": "prefabs/carts/cart_)"
                      << cart << R"(.json", "name": "Cart", "position": [0, 0.4, 0]}]})";
  auto data = engine::load_scene(file.string(), test::asset_root());
  EXPECT_TRUE(data) << data.error().text();
  if (!data) return {};
  w.world->load_scene_now(*data, "CartTest", 0);
  engine::SceneObject* body = w.find("Cart");
  auto* controller = body->find_component<pkg::VehicleController>();
  EXPECT_TRUE(controller);
  if (!controller) return {};
  EXPECT_EQ(body->tag(), "VehiclePlayer");
  w.seconds(1.0);
  const glm::vec3 start = body->position();
  const glm::vec3 start_forward = body->forward();
  controller->set_input(1.0f, steer, 0.0f);
  w.seconds(seconds);
  const glm::vec3 f = body->forward();
  // Positive means from +z towards +x. The angle wraps at 180 degrees, so a longer turn would come
  // back negative.
  const float turned = glm::degrees(std::atan2(glm::cross(start_forward, f).y, glm::dot(start_forward, f)));
  // Rounding can push the dot product just past 1, where acos gives NaN; hence the clamp.
  const float tilt =
      glm::degrees(std::acos(std::clamp(glm::dot(body->up(), glm::vec3(0, 1, 0)), -1.0f, 1.0f)));
  return {body->position() - start, turned, tilt, controller->grounded()};
}

TEST(CartPrefabs, EachCartDrivesStraightAndSteersWhileStayingUpright) {
  for (int cart = 1; cart <= 4; ++cart) {
    SCOPED_TRACE("cart " + std::to_string(cart));
    const Drive straight = drive(cart, 0.0f, 3.0);
    EXPECT_TRUE(straight.grounded);
    EXPECT_GT(straight.position.z, 8.0f) << "three seconds of full throttle";
    EXPECT_NEAR(straight.position.x, 0.0f, 0.5f);
    EXPECT_LT(straight.tilt, 5.0f);
    // Short enough that no cart comes full circle.
    const Drive right = drive(cart, 1.0f, 1.2);
    EXPECT_GT(right.heading_change, 20.0f) << "full steer to the right turns the cart clockwise";
    EXPECT_LT(right.heading_change, 170.0f);
    EXPECT_GT(right.position.x, 0.5f) << "a right turn goes towards +x";
    EXPECT_LT(right.tilt, 5.0f);
  }
}

}  // namespace
