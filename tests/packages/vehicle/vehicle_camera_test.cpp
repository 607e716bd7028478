/*
 * Runs the follow camera in the headless cart world and checks where it stands and looks. A test
 * gives the camera the cart's controller as its target, steps whole frames and compares the
 * camera's position with the cart or with desired_position(). Together they cover the first jump
 * to a target, damped following, walls in the way, paused time and wiring from scene data. The
 * camera is read only after at least one frame has run, since that is when it moves.
 */
#include "packages/vehicle/vehicle_camera.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cart_world.h"
#include "engine/scene/scene_file.h"
#include "packages/vehicle/register_vehicle_components.h"

namespace {

using test::CartWorld;

// The base constructor has already settled the cart on the floor when the rig is created. The rig
// starts far from the cart, so a camera that fails to move is easy to tell from one in place.
struct CameraWorld : CartWorld {
  pkg::VehicleCamera* camera = nullptr;
  CameraWorld() {
    engine::SceneObject& rig = world.create_object("VehicleCamera");
    rig.set_position({50, 30, -50});
    camera = &rig.add_component<pkg::VehicleCamera>();
  }
  glm::vec3 at() const { return camera->object().position(); }
};

TEST(VehicleCamera, JumpsBehindANewTargetAndLooksAtIt) {
  CameraWorld w;
  w.cart->set_rotation(glm::angleAxis(glm::radians(90.0f), glm::vec3(0, 1, 0)));  // heading +X
  w.camera->set_target(w.controller);
  // One frame only: a camera that eased towards a new target would still be far away after it.
  w.run(CartWorld::kFrame);
  // A quarter turn about +Y takes the heading from +Z to +X, so behind the cart means towards -X.
  const glm::vec3 expected = w.position() + glm::vec3(-w.camera->distance, w.camera->height, 0);
  EXPECT_LT(glm::length(w.at() - expected), 1e-3f);
  const glm::vec3 view = glm::normalize(w.camera->look_point() - w.at());
  EXPECT_LT(glm::length(w.camera->object().forward() - view), 1e-3f);
  EXPECT_GT(w.camera->object().forward().x, 0.8f) << "looks along the cart's heading";
}

TEST(VehicleCamera, TheHighViewStandsFurtherBackAndLooksDownMore) {
  float pitch[2];
  float back[2];
  for (int high = 0; high < 2; ++high) {
    CameraWorld w;
    w.camera->high_view = high == 1;
    w.camera->set_target(w.controller);
    w.run(CartWorld::kFrame);
    // The y of a unit forward vector is the sine of the pitch, negated here so that looking
    // further down gives a larger number.
    pitch[high] = -w.camera->object().forward().y;
    // The cart heads +Z, so the difference in z is the distance behind it.
    back[high] = w.position().z - w.at().z;
  }
  EXPECT_GT(pitch[1], pitch[0] + 0.2f) << "looks down onto the cart";
  EXPECT_GT(back[1], back[0]);
}

TEST(VehicleCamera, FollowsADrivingCartSmoothlyAndSettlesBehindIt) {
  CameraWorld w;
  w.camera->set_target(w.controller);
  w.run(CartWorld::kFrame);
  w.controller->set_input(1, 0, 0);
  float worst_jump = 0.0f;
  // 180 frames are 3 seconds. At a top speed of about 16.7 m/s the cart covers 0.28 m a frame, so
  // a 0.5 m limit allows smooth following but no jump.
  for (int i = 0; i < 180; ++i) {
    const glm::vec3 before = w.at();
    w.run(CartWorld::kFrame);
    worst_jump = std::max(worst_jump, glm::length(w.at() - before));
  }
  EXPECT_LT(worst_jump, 0.5f) << "no frame moves the camera further than the cart can go";
  const float lag = glm::length(w.camera->desired_position() - w.at());
  EXPECT_GT(lag, 0.5f) << "damped: trails its goal while the cart drives at top speed";
  EXPECT_LT(lag, 6.0f);

  w.controller->set_input(0, 0, 1);
  w.run(4.0);
  EXPECT_LT(glm::length(w.camera->desired_position() - w.at()), 0.05f) << "catches up once the cart stops";
}

TEST(VehicleCamera, AWallBehindTheCartPullsTheCameraInFrontOfIt) {
  CameraWorld w;
  // The cart heads +Z; its camera would sit 6 m behind it, inside this wall 3 m behind.
  engine::SceneObject& wall = w.world.create_object("Wall");
  // The wall starts 3 m behind the cart and the camera's usual place is further back, so the wall
  // cuts the line between them.
  wall.set_position(w.position() + glm::vec3(0, 2, -3));
  wall.add_component<engine::BoxShape>().size = {20, 6, 0.4f};
  w.camera->set_target(w.controller);
  w.run(0.2);
  // The first 0.2 is half the wall's thickness, which gives its near face; the second is the
  // clearance the camera must keep from it.
  EXPECT_GT(w.at().z, wall.position().z + 0.2f + 0.2f) << "in front of the wall, on the cart's side";
  EXPECT_LT(glm::length(w.at() - w.position()), 3.5f);
  wall.set_active(false);
  w.run(2.0);
  EXPECT_LT(glm::length(w.camera->desired_position() - w.at()), 0.05f) << "back at its place once the way is clear";
}

// A body the simulation moves neither pulls the camera in nor hides the wall behind it.
TEST(VehicleCamera, ABodyMovingOnItsOwnIsSeenThroughToTheWallBehindIt) {
  CameraWorld w;
  engine::SceneObject& wall = w.world.create_object("Wall");
  wall.set_position(w.position() + glm::vec3(0, 2, -4));
  wall.add_component<engine::BoxShape>().size = {20, 6, 0.4f};
  engine::SceneObject& crate = w.world.create_object("Crate");
  // The crate stands between the cart and the wall and is as wide and tall as the wall, so the
  // camera cannot simply look past it. Its RigidBody is what sets it apart from the wall, which
  // has a shape only.
  crate.set_position(w.position() + glm::vec3(0, 2.5f, -2));
  crate.add_component<engine::BoxShape>().size = {20, 6, 0.4f};
  auto& body = crate.add_component<engine::RigidBody>();
  body.edit_def().mass = 5.0f;
  body.edit_def().gravity = false;
  w.camera->set_target(w.controller);
  w.run(0.2);
  EXPECT_GT(w.at().z, wall.position().z + 0.2f + 0.2f) << "in front of the wall, not behind it";
  EXPECT_LT(w.at().z, crate.position().z) << "the moving crate did not pull it in";
}

TEST(VehicleCamera, HoldsStillWithoutATargetAndWhileTheGameIsPaused) {
  CameraWorld w;
  w.run(0.5);
  // Exact equality: without a target the camera must not be touched at all.
  EXPECT_EQ(w.at(), glm::vec3(50, 30, -50));

  w.camera->set_target(w.controller);
  w.run(CartWorld::kFrame);
  const glm::vec3 behind = w.at();
  w.world.set_time_scale(0.0);
  // Moves the goal by 14 m while time stands still; a camera damped by real frame time would start
  // after it.
  w.cart->set_position({10, 0, 10});
  w.run(0.5);
  EXPECT_EQ(w.at(), behind) << "damping runs on game time";
}

// The scene-file names of the fields, and the camera's target given as the cart's object path.
TEST(VehicleCamera, SceneFileWiresTheCameraToTheCartsController) {
  // The registry is shared by the whole process, and CartWorld may have filled it in an earlier
  // test, so each set is registered only if absent.
  auto& registry = engine::ComponentRegistry::global();
  if (!registry.find("RigidBody")) engine::register_physics_components(registry);
  if (!registry.find("VehicleController")) pkg::register_vehicle_components(registry);
  engine::SceneData data{"cart_scene.json", "cart", nlohmann::json::parse(R"([
      {"name": "Vehicles", "children": [{"name": "Cart_1", "components": [
          {"type": "RigidBody", "mass": 300},
          {"type": "VehicleController", "max_speed": 40, "acceleration": 6, "brake_force": 12,
           "steer_angle": 25, "turn_rate": 90, "controls_enabled": false, "ride_height": 0.2,
           "keep_upright": false}]}]},
      {"name": "VehicleCamera", "components": [
          {"type": "VehicleCamera", "target": "Vehicles/Cart_1", "distance": 8, "height": 3,
           "damping": 4, "look_ahead": 1}]}])")};
  engine::World world;
  world.load_scene_now(data, "cart", 0);
  ASSERT_TRUE(world.find("VehicleCamera")) << (world.log_lines().empty() ? "" : world.log_lines().back());
  auto* camera = world.find("VehicleCamera")->find_component<pkg::VehicleCamera>();
  auto* controller = world.find("Vehicles/Cart_1")->find_component<pkg::VehicleController>();
  ASSERT_TRUE(camera && controller);
  // The target is given as an object path but must resolve to the controller component on that
  // object.
  EXPECT_EQ(camera->target.get(), controller);
  EXPECT_EQ(camera->distance, 8.0f);
  EXPECT_EQ(controller->max_speed, 40.0f);
  EXPECT_EQ(controller->turn_rate, 90.0f);
  EXPECT_FALSE(controller->controls_enabled);
  EXPECT_EQ(controller->ride_height, 0.2f);
  EXPECT_FALSE(controller->keep_upright);

  // "Vehicles" exists but is only the parent of the cart, so the path resolves and the component
  // lookup fails. The error must give both the place in the data and the reason.
  data.objects[1]["components"][0]["target"] = "Vehicles";
  auto built = engine::build_scene_objects(world, data);
  ASSERT_FALSE(built);
  EXPECT_NE(built.error().place.find("/1/components/0/target"), std::string::npos) << built.error().text();
  EXPECT_NE(built.error().message.find("no VehicleController"), std::string::npos) << built.error().text();
}

}  // namespace
