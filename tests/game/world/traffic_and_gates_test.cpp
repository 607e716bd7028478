// Traffic car sensors and gates in the world fixture: halts, the delayed go, cancelled resumes, the rotation
// switch, and gate arms and door leaves opening for qualifying colliders and closing after the delay.
#include <glm/geometric.hpp>
#include <nlohmann/json.hpp>

#include "engine/physics/collision_shape.h"
#include "engine/physics/rigid_body.h"
#include "game/world/auto_rotate.h"
#include "game/world/barrier_door_script.h"
#include "game/world/barrier_script.h"
#include "game/world/traffic_car_scripts.h"
#include "game/world/world_counters.h"
#include "game/world/world_parts.h"
#include "packages/waypoint/path_mover.h"
#include "tests/game/world/world_fixture.h"

namespace {

// Moves obstacles in and out of the sensors of a car, a gate and a pair of doors, and checks what
// the scripts do to the path mover, the arm and the leaves. Timing tests mostly let the physics
// report the overlap, while tests of a single decision call the sensor handlers or the qualifying
// functions directly. Halts, openings and their delayed reversals are followed by running the
// world between checks. The gate and door fixtures below extend this one and share its world.
struct TrafficTest : ::testing::Test {
  test::WorldFixture f;
  engine::SceneObject& car = f.at("TrafficCar");
  pkg::PathMover& mover = *car.find_component<pkg::PathMover>();

  // A kinematic box tagged `tag`, parked far away until a test moves it.
  engine::SceneObject& obstacle(const std::string& tag, const std::string& name = "Obstacle") {
    engine::SceneObject& o = f.world.create_object(name);
    o.set_position({-40, 0, -40});
    o.set_tag(tag);
    // Kinematic, so it stays where a test puts it and is not pushed away or pulled down.
    o.add_component<engine::RigidBody>().edit_def().kinematic = true;
    o.add_component<engine::BoxShape>().size = {1.2f, 1.2f, 1.2f};
    return o;
  }
  // Looked up on each call, because the sensor rides on the moving car.
  glm::vec3 sensor_point() { return f.at("TrafficCar/Sensor").position(); }
  void step() { f.world.tick(test::WorldFixture::kFrame); }
};

TEST_F(TrafficTest, HaltsWhileTheCartIsInFrontAndGoesOnOneGameSecondAfterItLeaves) {
  f.run(1.0);
  engine::SceneObject& cart = f.at("PlayerCart");
  cart.set_position(sensor_point() - glm::vec3(0, 0.65f, 0));
  step();
  step();
  EXPECT_TRUE(mover.is_paused());
  EXPECT_FALSE(mover.enabled());
  EXPECT_FALSE(game::AutoRotate::AutoRotateScrippt);
  // Kept to show that the car does not creep: the distance is later compared for equality, not
  // closeness.
  const float held = mover.distance_along();
  f.run(2.0);
  EXPECT_EQ(mover.distance_along(), held);

  cart.set_position({-10, 0, 0});
  step();
  step();
  // Leaving switches the rotation and the mover back on at once, but the mover stays paused until
  // the delay is over. Being enabled is therefore not yet a sign that the car drives.
  EXPECT_TRUE(game::AutoRotate::AutoRotateScrippt);
  EXPECT_TRUE(mover.enabled());
  f.world.set_time_scale(0);
  f.run(2.0);
  EXPECT_TRUE(mover.is_paused()) << "the go waits in game time";
  f.world.set_time_scale(1);
  // 0.85 s and the two frames above stay below one game second, and the next 0.3 s passes it.
  f.run(0.85);
  EXPECT_EQ(mover.distance_along(), held);
  f.run(0.3);
  EXPECT_FALSE(mover.is_paused());
  EXPECT_GT(mover.distance_along(), held);
}

TEST_F(TrafficTest, AHaltDuringTheWaitCancelsTheResume) {
  f.run(1.0);
  engine::SceneObject& first = obstacle("VehiclePlayer", "First");
  engine::SceneObject& second = obstacle("ThirdPersonPlayer", "Second");
  first.set_position(sensor_point());
  f.run(0.1);
  first.set_position({-40, 0, -40});
  f.run(0.5);  // the resume is pending now
  EXPECT_TRUE(mover.resume_pending());
  second.set_position(sensor_point());
  // The first resume was due half a second after this point. Two seconds go well beyond it, so a
  // resume that had not been cancelled would show.
  f.run(2.0);
  EXPECT_TRUE(mover.is_paused()) << "the car must not drive into what entered during the wait";
  second.set_position({-40, 0, -40});
  f.run(1.2);
  EXPECT_FALSE(mover.is_paused());
}

TEST_F(TrafficTest, WhoHaltsACarAndWhoOpensAGate) {
  struct Case {
    const char* tag;
    const char* parent_tag;  // nullptr: no parent
    bool halts;
    bool opens;
  };
  // A car halts for a traffic or player tag on the collider and for a TrafficVehicle tag on its
  // parent. A gate does not open for a collider that itself carries Traffic or TrafficVehicle, yet
  // it opens for an untagged one whose parent is a TrafficVehicle.
  const Case cases[] = {
      {"Traffic", nullptr, true, false},        {"Player", nullptr, true, true},
      {"TrafficVehicle", nullptr, true, false}, {"Untagged", "TrafficVehicle", true, true},
      {"VehiclePlayer", nullptr, true, true},   {"ThirdPersonPlayer", nullptr, true, true},
      {"Untagged", nullptr, false, false},      {"Untagged", "Untagged", false, false},
  };
  for (const Case& c : cases) {
    engine::SceneObject& o = f.world.create_object("Probe");
    engine::SceneObject* probe = &o;
    // With a parent tag the tested collider is a child of the tagged object, otherwise it is the
    // object itself.
    if (c.parent_tag) {
      o.set_tag(c.parent_tag);
      probe = &o.add_child("Child");
    }
    probe->set_tag(c.tag);
    SCOPED_TRACE(std::string(c.tag) + " under " + (c.parent_tag ? c.parent_tag : "nothing"));
    EXPECT_EQ(game::TrafficCarScripts::qualifies(*probe), c.halts);
    EXPECT_EQ(game::BarrierBase::qualifies(*probe), c.opens);
  }
  // A car's own body touching its sensor does not halt it.
  auto& sensor = f.get<game::TrafficCarScripts>("TrafficCar/Sensor");
  sensor.on_sensor_enter(f.at("TrafficCar/CarBody"));
  EXPECT_FALSE(mover.is_paused());
}

TEST_F(TrafficTest, AutoRotateStandsStillWhileTheSwitchIsOff) {
  engine::SceneObject& fan = f.at("Fan");
  f.run(0.5);
  glm::quat before = fan.rotation();
  game::AutoRotate::AutoRotateScrippt = false;
  f.run(1.0);
  EXPECT_EQ(fan.rotation(), before);
  game::AutoRotate::AutoRotateScrippt = true;
  f.run(1.0);
  // The absolute value is needed because a quaternion and its negative are the same rotation. The
  // dot product is the cosine of half the angle, so below 0.99 means a turn of more than about 16
  // degrees.
  EXPECT_LT(std::abs(glm::dot(fan.rotation(), before)), 0.99f);
}

// Adds the gate and its arm to the traffic world. The arm's z angle is 0 when closed and 80 when
// open.
struct GateTest : TrafficTest {
  game::BarrierScript_& gate = f.get<game::BarrierScript_>("Gate");
  engine::SceneObject& arm = f.at("Gate/Arm");
  float arm_z() { return arm.local_euler_angles().z; }
};

TEST_F(GateTest, OpensForAQualifyingColliderOnlyAndClosesAfterTheDelay) {
  car.find_component<pkg::PathMover>()->set_enabled(false);  // keep the traffic car out of the gate
  car.set_position({9, 0, 2});
  f.run(0.2);
  engine::SceneObject& stranger = obstacle("Untagged", "Stranger");
  stranger.set_position(f.at("Gate").position());
  // Longer than the 1.2 s in which the arm opens fully for the cart below, so a wrong opening
  // would have finished by now.
  f.run(1.5);
  EXPECT_NEAR(arm_z(), 0.0f, 0.01f);
  stranger.set_position({-40, 0, -40});
  f.run(0.1);

  engine::SceneObject& cart = obstacle("VehiclePlayer", "Cart");
  cart.set_position(f.at("Gate").position());
  f.run(0.5);
  EXPECT_GT(arm_z(), 20.0f);
  EXPECT_LT(arm_z(), 70.0f);
  f.run(0.7);
  EXPECT_NEAR(arm_z(), 80.0f, 0.01f);

  cart.set_position({-40, 0, -40});
  f.run(1.6);  // the close starts 1.7 s after the leave
  EXPECT_NEAR(arm_z(), 80.0f, 0.01f);
  // 2.2 s after the leave the arm is about half a second into its drop, and one more second brings
  // it to rest.
  f.run(0.6);
  EXPECT_LT(arm_z(), 70.0f);
  f.run(1.0);
  // The remainder turns a reading of 360 into 0, since both stand for the closed pose.
  EXPECT_NEAR(std::fmod(arm_z() + 360.0f, 360.0f), 0.0f, 0.01f);
}

TEST_F(GateTest, TheTrafficCarOnItsLoopLiftsTheArmAndItDropsBehindIt) {
  float highest = 0.0f;
  bool dropped_after = false;
  for (int frame = 0; frame < 60 * 30; ++frame) {
    step();
    const float z = arm_z();
    highest = std::max(highest, z);
    // The closed pose counts only after the arm has been up. Without the first condition the arm's
    // starting position would already pass.
    if (highest > 79.0f && std::abs(std::fmod(z + 360.0f, 360.0f)) < 0.01f) dropped_after = true;
  }
  EXPECT_GT(highest, 79.0f);
  EXPECT_TRUE(dropped_after);
}

TEST_F(GateTest, AnArmThatIsUpDropsToItsStartPoseAndLiftsAgain) {
  arm.set_local_euler_angles({0, 0, 80});
  gate.on_sensor_enter(f.at("PlayerCart"));
  // No frame has run since the call, so the drop to the start pose is a jump. The door leaves
  // below, in contrast, stay put when they are already open.
  EXPECT_NEAR(arm_z(), 0.0f, 0.01f);
  f.run(1.1);
  EXPECT_NEAR(arm_z(), 80.0f, 0.01f);
}

TEST_F(GateTest, ZeroDurationMovesAtOnce) {
  // Speed is used as the length of the movement. At zero the arm must reach its end pose within
  // the call, without waiting for a frame.
  gate.speed = 0;
  gate.on_sensor_enter(f.at("PlayerCart"));
  EXPECT_NEAR(arm_z(), 80.0f, 0.01f);
}

// Adds the door pair and its two leaves. Open and closed poses are read from the script's own
// fields, so the checks follow them if the fixture changes.
struct DoorTest : TrafficTest {
  game::BarrierDoorScript& door = f.get<game::BarrierDoorScript>("DoorPair");
  engine::SceneObject& left = f.at("DoorPair/LeftLeaf");
  engine::SceneObject& right = f.at("DoorPair/RightLeaf");
};

TEST_F(DoorTest, LeavesSlideOpenAndShutAndDoNotMoveWhenAlreadyThere) {
  engine::SceneObject& cart = f.at("PlayerCart");
  door.on_sensor_enter(cart);
  f.run(1.1);
  // Exact equality, because a slide has to finish on the target itself and not merely near it.
  EXPECT_EQ(left.local_position(), door.ToLeftDoorPositions);
  EXPECT_EQ(right.local_position(), door.ToRightDoorPositions);
  // Already open: entering again leaves them where they stand (no jump back to the closed pose).
  door.on_sensor_enter(cart);
  EXPECT_EQ(left.local_position(), door.ToLeftDoorPositions);
  door.on_sensor_exit(cart);
  // At 1.6 s after the leave the doors have not begun to close, and by 2.9 s they are shut.
  f.run(1.6);
  EXPECT_EQ(left.local_position(), door.ToLeftDoorPositions);
  f.run(1.3);
  EXPECT_EQ(left.local_position(), door.FromLeftDoorPositions);
  EXPECT_EQ(right.local_position(), door.FromRightDoorPositions);
}

TEST_F(DoorTest, LeavesThatSlideUpOpenAndCloseToo) {
  // Same x in both poses: only the whole-position test lets these move.
  door.FromLeftDoorPositions = {-1, 1.25f, 0};
  door.ToLeftDoorPositions = {-1, 3.5f, 0};
  door.FromRightDoorPositions = {1, 1.25f, 0};
  door.ToRightDoorPositions = {1, 1.25f, 2};
  engine::SceneObject& cart = f.at("PlayerCart");
  door.on_sensor_enter(cart);
  f.run(1.1);
  EXPECT_EQ(left.local_position(), door.ToLeftDoorPositions);
  EXPECT_EQ(right.local_position(), door.ToRightDoorPositions);
  door.on_sensor_exit(cart);
  f.run(2.9);
  EXPECT_EQ(left.local_position(), door.FromLeftDoorPositions);
  EXPECT_EQ(right.local_position(), door.FromRightDoorPositions);
}

TEST_F(DoorTest, ReenteringDuringTheDelayReopensAndTheScheduledCloseStillRuns) {
  engine::SceneObject& cart = f.at("PlayerCart");
  door.on_sensor_enter(cart);
  f.run(1.1);
  door.on_sensor_exit(cart);
  f.run(1.0);
  // Unlike the car's resume, the pending close is not cancelled by a new entry. It starts before
  // 1.8 s after the first leave and is complete by 2.8 s, although the cart has not left again.
  door.on_sensor_enter(cart);   // open already: skipped
  f.run(0.8);                   // the close from the first leave has started
  EXPECT_NE(left.local_position(), door.ToLeftDoorPositions);
  f.run(1.0);
  EXPECT_EQ(left.local_position(), door.FromLeftDoorPositions);
}

}  // namespace

namespace {

// The run report's world counters tell who halted a car and who opened a gate or a door.
TEST_F(TrafficTest, WorldCountersTellThePlayerFromTraffic) {
  game::WorldCounters counted;
  f.world.set_service(&counted);
  auto& sensor = f.get<game::TrafficCarScripts>("TrafficCar/Sensor");
  auto& gate = f.get<game::BarrierScript_>("Gate");
  auto& door = f.get<game::BarrierDoorScript>("DoorPair");
  engine::SceneObject& van = f.world.create_object("OtherVan");
  van.set_tag("TrafficVehicle");
  // The child has no tag set here, so it has to be recognised as traffic through the van above it.
  engine::SceneObject& van_body = van.add_child("Body");
  engine::SceneObject& cart = f.at("PlayerCart");
  engine::SceneObject& stranger = f.world.create_object("Stranger");

  // The handlers are called in a row with no frame between them, so the counts depend on the calls
  // alone and not on how far an arm or leaf has moved.
  sensor.on_sensor_enter(cart);
  sensor.on_sensor_exit(cart);
  sensor.on_sensor_enter(van_body);
  sensor.on_sensor_enter(stranger);  // not an obstacle
  gate.on_sensor_enter(van_body);
  gate.on_sensor_enter(cart);
  door.on_sensor_enter(van_body);
  door.on_sensor_enter(van_body);
  door.on_sensor_enter(stranger);
  EXPECT_EQ(counted.traffic_halts_by_player, 1);
  EXPECT_EQ(counted.traffic_halts_by_traffic, 1);
  EXPECT_EQ(counted.traffic_resumes, 1);
  EXPECT_EQ(counted.gate_openings_by_traffic, 1);
  EXPECT_EQ(counted.gate_openings_by_player, 1);
  // Two entries count as two openings, even though no frame has passed for the leaves to move in
  // between.
  EXPECT_EQ(counted.door_openings_by_traffic, 2);
  EXPECT_EQ(counted.door_openings_by_player, 0);

  const nlohmann::json report = game::world_report(f.world);
  EXPECT_EQ(report["traffic_halts_by_traffic"], 1);
  // Lower bounds, because the report counts what lives in the world and the fixture may hold more.
  EXPECT_GE(report["live_vans"].get<int>(), 1) << "the fixture's car";
  EXPECT_GE(report["live_shoppers"].get<int>(), 1) << "the fixture's civilians";
  // The world keeps a pointer to counted, which ends with this function while the fixture's world
  // lives on, so the pointer has to be withdrawn here, after the report is taken.
  f.world.set_service<game::WorldCounters>(nullptr);
}

}  // namespace
