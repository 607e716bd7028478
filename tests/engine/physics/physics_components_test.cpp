/*
 * Runs small worlds step by step and checks what game code sees of physics: callbacks, poses
 * written back to objects, queries, and bodies built from scene files. The fixture installs
 * physics into a World and offers helpers for boxes, balls and listeners. A Listener logs each
 * callback it handles together with the count kept by a StepCounter, so a test can compare both
 * the order of events and the step they came in. Control runs from a change to an object, through
 * a tick or directly, to a query or a log check; several tests leave out the tick on purpose.
 */
#include "engine/physics/physics_components.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/behaviour/registry.h"
#include "engine/physics/collision_shape.h"
#include "engine/physics/physics_system.h"
#include "engine/physics/rigid_body.h"
#include "engine/scene/scene_file.h"
#include "engine/scene/world.h"

namespace {

using engine::BoxShape;
using engine::RigidBody;
using engine::SceneObject;
using engine::SphereShape;
using engine::World;

// Writes every physics callback it receives as "<kind> <other>" with the physics step it came in.
class Listener : public engine::Component {
  MALLCART_COMPONENT(Listener)
 public:
  // Grows in step with the vector below: record() appends to both, so entry i of one belongs to
  // entry i of the other.
  std::vector<std::string> heard;
  std::vector<int> steps;
  // Points into a StepCounter owned by the World, so that component has to outlive this one. Left
  // null, record() logs -1 as the step.
  int* step_counter = nullptr;
  void record(const char* kind, SceneObject& other) {
    heard.push_back(std::string(kind) + " " + other.name());
    steps.push_back(step_counter ? *step_counter : -1);
  }
  void on_sensor_enter(SceneObject& other) override { record("enter", other); }
  void on_sensor_stay(SceneObject& other) override { record("stay", other); }
  void on_sensor_exit(SceneObject& other) override { record("exit", other); }
  void on_contact_enter(SceneObject& other) override { record("contact", other); }
  // Compares whole lines, so "enter Ball" does not also count an object named "Ball2".
  int count(const std::string& line) const { return static_cast<int>(std::count(heard.begin(), heard.end(), line)); }
};

// Counts physics steps, so events can be matched to the step that raised them.
class StepCounter : public engine::Component {
  MALLCART_COMPONENT(StepCounter)
 public:
  int steps = 0;
  void on_physics_step() override { ++steps; }
};

// A sensor reaction in the game's style: tests the tag of the other object and of its parent.
class TrafficSensor : public engine::Component {
  MALLCART_COMPONENT(TrafficSensor)
 public:
  int halts = 0;
  void on_sensor_enter(SceneObject& other) override {
    // A root object has no parent, so the pointer is tested before its tag is asked for. The tag
    // on either object is enough, and one entering object adds one halt even when both carry it.
    if (other.has_tag("TrafficVehicle") || (other.parent() && other.parent()->has_tag("TrafficVehicle")))
      ++halts;
  }
};

class PhysicsScene : public ::testing::Test {
 protected:
  void SetUp() override {
    auto& registry = engine::ComponentRegistry::global();
    // The registry is shared by the whole process while SetUp runs for each test, so the
    // components are registered just the first time. Finding RigidBody stands for the whole set.
    if (!registry.find("RigidBody")) engine::register_physics_components(registry);
    engine::install_physics(world);
    SceneObject& clock = world.create_object("clock");
    world.make_persistent(clock);  // outlives the scenes some tests load
    // The World owns the component; this pointer stays good across scene loads because the clock
    // was made persistent.
    counter = &clock.add_component<StepCounter>();
  }
  // The tests count on one physics step for each 0.02 s frame: two ticks have to give exactly one
  // enter and one stay.
  void tick(int frames = 1) {
    for (int i = 0; i < frames; ++i) world.tick(0.02);
  }
  // Makes a collider without a RigidBody, which stays static until code moves it. The position is
  // set before the collider is added, so placing it does not count as such a move. Size and sensor
  // are written after adding, and the tests rely on that still taking effect.
  SceneObject& box(const std::string& name, glm::vec3 at, glm::vec3 size, bool trigger = false) {
    SceneObject& o = world.create_object(name);
    o.set_position(at);
    auto& c = o.add_component<BoxShape>();
    c.size = size;
    c.sensor = trigger;
    return o;
  }
  // The radius of 0.25 enters the expected numbers: a ball resting on a floor at y = 0 has its
  // centre at 0.25. A ball is dynamic unless the caller asks for a kinematic one.
  SceneObject& ball(const std::string& name, glm::vec3 at, bool kinematic = false) {
    SceneObject& o = world.create_object(name);
    o.set_position(at);
    auto& rb = o.add_component<RigidBody>();
    rb.edit_def().kinematic = kinematic;
    o.add_component<SphereShape>().radius = 0.25f;
    return o;
  }
  // Needs the counter made in SetUp, so it serves objects of the fixture's world. Tests with a
  // World of their own add a bare Listener.
  Listener& listen(SceneObject& o) {
    auto& l = o.add_component<Listener>();
    l.step_counter = &counter->steps;
    return l;
  }

  World world;
  StepCounter* counter = nullptr;
};

TEST_F(PhysicsScene, BodyFallingThroughATriggerGetsEnterStaysAndExitAtConsecutiveSteps) {
  box("Floor", {0, -0.5f, 0}, {20, 1, 20});
  Listener& zone = listen(box("Zone", {0, 3, 0}, {2, 1, 2}, true));
  SceneObject& falling = ball("Ball", {0, 6, 0});
  Listener& ball_side = listen(falling);
  // The zone spans y = 2.5 to 3.5, so the ball overlaps it while its centre falls from 3.75 to
  // 2.25. Three seconds leave time to land on the floor as well.
  tick(150);

  ASSERT_EQ(zone.count("enter Ball"), 1);
  EXPECT_EQ(zone.count("exit Ball"), 1);
  EXPECT_GT(zone.count("stay Ball"), 3);
  EXPECT_EQ(zone.heard.front(), "enter Ball");
  EXPECT_EQ(zone.heard.back(), "exit Ball");
  // Each event has to come exactly one step after the one before, which rules out both a skipped
  // stay and two events in one step.
  for (std::size_t i = 1; i < zone.steps.size(); ++i)
    EXPECT_EQ(zone.steps[i], zone.steps[i - 1] + 1) << "one trigger event per step, no gaps: " << zone.heard[i];

  EXPECT_EQ(ball_side.count("enter Zone"), 1) << "both objects hear the overlap";
  EXPECT_EQ(ball_side.count("exit Zone"), 1);
  EXPECT_EQ(ball_side.count("contact Floor"), 1) << "landing is one touch";
  EXPECT_NEAR(falling.position().y, 0.25f, 0.03f) << "the dynamic pose is written back to the object";
}

TEST_F(PhysicsScene, TriggerEventsStopWhileTheTimeScaleIsZero) {
  Listener& zone = listen(box("Zone", {0, 0, 0}, {4, 4, 4}, true));
  // Kinematic and at the centre of the zone, the cart does not move by itself, so nothing but the
  // time scale can change the events.
  ball("Cart", {0, 0, 0}, true);
  tick(2);
  // The step that finds the overlap gives the enter and the next one the first stay; the two never
  // share a step.
  ASSERT_EQ(zone.heard, (std::vector<std::string>{"enter Cart", "stay Cart"}));
  world.set_time_scale(0.0);
  tick(10);
  EXPECT_EQ(zone.heard.size(), 2u);
  world.set_time_scale(1.0);
  tick();
  EXPECT_EQ(zone.heard.back(), "stay Cart") << "the overlap goes on, with no second enter";
  EXPECT_EQ(zone.count("enter Cart"), 1);
}

// Uses a plain TEST with its own World, because the fixture would already have installed physics
// in SetUp.
TEST(PhysicsInstall, ComponentsEnabledBeforeThePhysicsSystemJoinIt) {
  World w;
  SceneObject& zone = w.create_object("Zone");
  zone.add_component<BoxShape>().sensor = true;
  Listener& heard = zone.add_component<Listener>();
  SceneObject& cart = w.create_object("Cart");
  cart.add_component<RigidBody>().edit_def().kinematic = true;
  cart.add_component<SphereShape>();
  w.tick(0.02);
  EXPECT_TRUE(heard.heard.empty()) << "no physics in this World yet";
  engine::PhysicsSystem& physics = engine::install_physics(w);
  EXPECT_EQ(&engine::install_physics(w), &physics) << "installing twice keeps the one system";
  w.tick(0.02);
  // One enter without a stay shows that the overlap was first found in the step after the install,
  // not carried over from the earlier tick.
  EXPECT_EQ(heard.heard, (std::vector<std::string>{"enter Cart"}));
}

TEST_F(PhysicsScene, KinematicBodiesIgnoreAccelerationAndGravityUntilReleased) {
  SceneObject& frozen = ball("Frozen", {0, 10, 0}, true);
  SceneObject& free_body = ball("Free", {5, 10, 0});
  auto* frozen_rb = frozen.find_component<RigidBody>();
  auto* free_rb = free_body.find_component<RigidBody>();
  // Without gravity and with nothing to touch, the pushes along z are the one thing that moves
  // this body.
  free_rb->edit_def().gravity = false;
  for (int i = 0; i < 50; ++i) {
    frozen_rb->add_acceleration({0, 0, 4});
    free_rb->add_acceleration({0, 0, 4});
    tick();
  }
  EXPECT_EQ(frozen.position(), glm::vec3(0, 10, 0));
  // 49 pushes of 4 m/s² for 0.02 s give 3.92 m/s and 50 give 4.0, so the tolerance of 0.1 accepts
  // the result whether or not the last push has been applied yet.
  EXPECT_NEAR(free_rb->velocity().z, 4.0f * 49 * 0.02f, 0.1f) << "mass-independent acceleration";
  EXPECT_GT(free_body.position().z, 1.5f);

  // Freezing through the field, as game code may do, holds the body from the next step on.
  free_rb->edit_def().kinematic = true;
  // The field takes hold at the next step, so one tick passes before the position is recorded.
  // From then on it has to stay exactly equal, in spite of the pushes.
  tick();
  glm::vec3 held = free_body.position();
  for (int i = 0; i < 10; ++i) {
    free_rb->add_acceleration({0, 0, 4});
    tick();
  }
  EXPECT_EQ(free_body.position(), held);

  // Releases through the setter, where the body above was frozen through the field, so both ways
  // of changing the flag are covered.
  frozen_rb->set_kinematic(false);
  tick(10);
  EXPECT_LT(frozen.position().y, 10.0f) << "released, it falls";
}

TEST_F(PhysicsScene, MovingADynamicObjectFromCodeTeleportsItsBody) {
  SceneObject& cart = ball("Cart", {0, 5, 0});
  tick(5);
  cart.set_position({30, 5, 0});
  // One step is enough to tell: x must be the new place without drift, and y must already be below
  // the 5 that was just set.
  tick();
  EXPECT_NEAR(cart.position().x, 30.0f, 1e-4f);
  EXPECT_LT(cart.position().y, 5.0f) << "and it keeps falling from there";
}

// A falling body's pose is written back to its object after each step. That write is no move from code for
// the body itself, but it moves whatever hangs below: a kinematic body there must follow into the next step.
TEST_F(PhysicsScene, AKinematicBodyBelowAFallingBodyFollowsItsWriteBack) {
  SceneObject& cart = ball("Cart", {0, 20, 0});
  SceneObject& rider = cart.add_child("Rider");
  rider.set_local_position({3, 0, 0});
  rider.add_component<RigidBody>().edit_def().kinematic = true;
  // The box is 1 m high, so its top is half a metre above the rider's position; the ray check
  // below relies on that.
  rider.add_component<BoxShape>().size = {1, 1, 1};
  auto* physics = world.service<engine::Physics>();
  for (int i = 0; i < 4; ++i) {
    tick(5);
    SCOPED_TRACE(i);
    // If the cart did not fall, the rider would have nothing to follow and the checks below would
    // pass without proving anything.
    ASSERT_LT(cart.position().y, 20.0f);
    // Comes straight down on the rider from y = 30 and reaches y = -10. At x = 3 it passes clear
    // of the cart's ball, whose radius is 0.25.
    auto hit = physics->raycast({3, 30, 0}, {0, -1, 0}, 40.0f);
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->object, &rider);
    // The cart fell during the last step, after the rider was last given its pose: one step's fall at most.
    EXPECT_NEAR(hit->point.y, rider.position().y + 0.5f, 0.1f);
  }
}

TEST_F(PhysicsScene, LeavingATriggerByDeactivationOrDestructionGivesOneExitAtOnce) {
  enum class How { deactivate, destroy_object, destroy_collider, disable_collider };
  for (How how : {How::deactivate, How::destroy_object, How::destroy_collider, How::disable_collider}) {
    // Each way of leaving gets a new World, so an overlap or a log from the case before cannot
    // reach this one.
    World w;
    engine::install_physics(w);
    SceneObject& zone_object = w.create_object("Zone");
    zone_object.add_component<BoxShape>().sensor = true;
    zone_object.find_component<BoxShape>()->size = {4, 4, 4};
    Listener& zone = zone_object.add_component<Listener>();
    SceneObject& cart = w.create_object("Cart");
    cart.add_component<RigidBody>().edit_def().kinematic = true;
    auto& collider = cart.add_component<BoxShape>();
    w.tick(0.02);
    w.tick(0.02);
    ASSERT_EQ(zone.heard, (std::vector<std::string>{"enter Cart", "stay Cart"}));

    // The cases differ in what remains: the whole object asleep, nothing, the object and its body
    // without a collider, or a collider that is merely switched off. After destroy_object the cart
    // reference is dead and is not used again.
    switch (how) {
      case How::deactivate: cart.set_active(false); break;
      case How::destroy_object: w.destroy(cart); break;
      case How::destroy_collider: w.destroy(collider); break;
      case How::disable_collider: collider.set_enabled(false); break;
    }
    // Checked before another tick, so the exit must be raised inside the call above and not by the
    // next step.
    EXPECT_EQ(zone.heard.back(), "exit Cart") << "at once, case " << static_cast<int>(how);
    for (int i = 0; i < 5; ++i) w.tick(0.02);
    // Three entries are enter, stay and exit; a late stay or a second exit would make it more.
    EXPECT_EQ(zone.heard.size(), 3u) << "no stay after the exit, case " << static_cast<int>(how);
  }
}

TEST_F(PhysicsScene, ReactionsSeeTheColliderObjectAndItsParentAndTheBodyObjectHearsItsChildren) {
  // The 3 m cube reaches |z| = 1.5. The car at z = 10 and the crates at -10 start well outside,
  // and moving them to 1 and -1 brings both in.
  SceneObject& sensor_object = box("Sensor", {0, 0, 0}, {3, 3, 3}, true);
  // Sits on the same object as the Listener, so one overlap reaches both: the log shows who
  // entered and halts shows who qualified.
  auto& sensor = sensor_object.add_component<TrafficSensor>();
  Listener& sensor_log = listen(sensor_object);

  // A traffic car: the tagged root carries the body, its collider sits on an untagged child.
  SceneObject& car = world.create_object("Car");
  car.set_tag("TrafficVehicle");
  car.set_position({0, 0, 10});
  car.add_component<RigidBody>().edit_def().kinematic = true;
  SceneObject& shell = car.add_child("Shell");
  shell.add_component<BoxShape>();
  Listener& car_log = listen(car);
  Listener& shell_log = listen(shell);
  // Something untagged under an untagged parent.
  SceneObject& crate_root = world.create_object("Crates");
  crate_root.set_position({0, 0, -10});
  SceneObject& crate = crate_root.add_child("Crate");
  crate.add_component<BoxShape>();
  // Steps once with everything apart, so the moves below are what brings the enters.
  tick();

  car.set_position({0, 0, 1});
  crate_root.set_position({0, 0, -1});
  tick();
  EXPECT_EQ(sensor.halts, 1) << "the car qualifies through its collider's parent, the crate does not";
  EXPECT_EQ(sensor_log.count("enter Shell"), 1) << "other is the collider's object";
  EXPECT_EQ(sensor_log.count("enter Crate"), 1) << "a static collider that moves is sensed";
  EXPECT_EQ(shell_log.count("enter Sensor"), 1);
  EXPECT_EQ(car_log.count("enter Sensor"), 1) << "the body's object hears what its child collider meets";
}

TEST_F(PhysicsScene, ContactEnterFiresOnceOnFirstTouchAndAgainAfterParting) {
  box("Floor", {0, -0.5f, 0}, {20, 1, 20});
  SceneObject& dropped = ball("Ball", {0, 1, 0});
  Listener& log = listen(dropped);
  tick(60);
  // Still one after 1.2 s, most of it spent lying on the floor: lasting contact must not repeat
  // the event.
  EXPECT_EQ(log.count("contact Floor"), 1);
  // Lifting the ball off the floor ends the contact, which makes the next landing a new first
  // touch.
  dropped.set_position({0, 1, 0});
  tick(60);
  EXPECT_EQ(log.count("contact Floor"), 2);
}

TEST_F(PhysicsScene, QueriesFindCollidersAndCanSkipTheAskingBody) {
  box("Wall", {0, 0, 10}, {4, 4, 1});
  box("Zone", {0, 0, 5}, {4, 4, 1}, true);
  SceneObject& cart = ball("Cart", {0, 0, 0}, true);
  auto* physics = world.service<engine::Physics>();
  ASSERT_NE(physics, nullptr);

  // Along +z the ray would meet the cart at -0.25, the front of the zone at 4.5 and the front of
  // the wall at 9.5. No tick has run yet, so the query itself has to bring the colliders in.
  auto hit = physics->raycast({0, 0, -5}, {0, 0, 1}, 50.0f);
  ASSERT_TRUE(hit) << "colliders added this frame are already queryable";
  EXPECT_EQ(hit->object, &cart);
  EXPECT_EQ(hit->body, cart.find_component<RigidBody>());
  hit = physics->raycast({0, 0, -5}, {0, 0, 1}, 50.0f,
                         {.include_sensors = false, .ignore = cart.find_component<RigidBody>()});
  ASSERT_TRUE(hit);
  EXPECT_EQ(hit->object->name(), "Wall") << "the trigger is skipped unless asked for";
  // From z = -5 to the wall's front face at 9.5.
  EXPECT_NEAR(hit->distance, 14.5f, 1e-3f);

  // A child collider of a turned body sits where its object is.
  SceneObject& truck = world.create_object("Truck");
  truck.set_position({10, 0, 0});
  // Turned by 90 degrees about y, the truck's local z axis points along world x, so the bed at
  // local z = 3 lies at x = 10 + 3 = 13, right under the ray.
  truck.set_euler_angles({0, 90, 0});
  truck.add_component<RigidBody>().edit_def().kinematic = true;
  SceneObject& bed = truck.add_child("Bed");
  bed.set_local_position({0, 0, 3});
  bed.add_component<BoxShape>();
  hit = physics->raycast({13, 5, 0}, {0, -1, 0}, 10.0f);
  ASSERT_TRUE(hit);
  EXPECT_EQ(hit->object, &bed);
  EXPECT_EQ(hit->body, truck.find_component<RigidBody>());
  EXPECT_NEAR(hit->point.y, 0.5f, 1e-3f);
  // Moves the bed to x = 23. The ray at 13 has to miss at once, since no step runs between the
  // move and the query.
  truck.set_position({20, 0, 0});
  EXPECT_FALSE(physics->raycast({13, 5, 0}, {0, -1, 0}, 10.0f)) << "the kinematic body follows its object";

  // The sphere covers z = 4 to 6. The cart ends at 0.25 and the wall begins at 9.5, so the zone is
  // alone in it, and it is found because sensors are asked for here.
  auto around = physics->overlap_sphere({0, 0, 5}, 1.0f, {.include_sensors = true, .ignore = nullptr});
  ASSERT_EQ(around.size(), 1u);
  EXPECT_EQ(around[0]->object().name(), "Zone");
}

// Colliders without a body of their own are only re-placed when something in their chain changed; every kind
// of change must still reach the next query, with or without a step in between.
TEST_F(PhysicsScene, QueriesFollowCollidersMovedThroughTheirAncestorsAndNewParents) {
  SceneObject& holder = world.create_object("Holder");
  SceneObject& post = holder.add_child("Post");
  post.add_component<BoxShape>();
  SceneObject& other = world.create_object("Other");
  other.set_position({-7, 0, 0});
  auto* physics = world.service<engine::Physics>();
  // Looks straight down at an x, z place and accepts nothing but the post as the first thing hit.
  auto post_at = [&](glm::vec2 xz) {
    auto hit = physics->raycast({xz.x, 5, xz.y}, {0, -1, 0}, 10.0f);
    return hit && hit->object == &post;
  };
  struct Step {
    const char* what;
    std::function<void()> change;
    // not_at is where the post would still be found if the change had not reached the query, or
    // had moved it wrongly.
    glm::vec2 now_at, not_at;
  };
  // Each row starts from what the one before left. Holder at x = 5 and post at local z = 3 give
  // (5, 3); turning the holder makes that (8, 0). The new parent stands at x = -7 and moves by 5,
  // which gives (13, 0). In the last row the old parent goes to the origin, and a post still bound
  // to it would show up at (3, 0).
  const std::vector<Step> steps = {
      {"as built", [] {}, {0, 0}, {5, 0}},
      {"holder moved", [&] { holder.set_position({5, 0, 0}); }, {5, 0}, {0, 0}},
      {"post moved in the holder", [&] { post.set_local_position({0, 0, 3}); }, {5, 3}, {5, 0}},
      {"holder turned", [&] { holder.set_euler_angles({0, 90, 0}); }, {8, 0}, {5, 3}},
      {"moved to another parent in place", [&] { post.set_parent(&other); }, {8, 0}, {0, 0}},
      {"new parent moved", [&] { other.set_position({-2, 0, 0}); }, {13, 0}, {8, 0}},
      {"old parent moved", [&] { holder.set_position({0, 0, 0}); }, {13, 0}, {3, 0}},
  };
  // The first pass never ticks, so the queries alone have to pick up the changes; the second gives
  // a step the chance to do it first.
  for (bool step_between : {false, true}) {
    for (const Step& s : steps) {
      SCOPED_TRACE(std::string(s.what) + (step_between ? ", with a step" : ""));
      s.change();
      if (step_between) tick();
      EXPECT_TRUE(post_at(s.now_at));
      EXPECT_FALSE(post_at(s.not_at));
    }
    // Puts the chain back for the second pass. Changing the parent keeps the world pose, so the
    // local position and rotation have to be reset by hand; the quaternion is written w first,
    // which makes it the identity.
    post.set_parent(&holder);
    post.set_local_position({0, 0, 0});
    post.set_local_rotation({1, 0, 0, 0});
    holder.set_position({0, 0, 0});
    holder.set_euler_angles({0, 0, 0});
    other.set_position({-7, 0, 0});
  }
}

// A collider is only placed again when the pose it works out differs from the one it was last given: a member
// keeps its place in its body's shape while the body moves and takes a new one when moved itself, and a
// static collider written with the pose it has stays static.
TEST_F(PhysicsScene, CollidersMovedFromCodeArePlacedAgainOnlyWhenTheirPoseChanged) {
  SceneObject& truck = world.create_object("Truck");
  auto& body = truck.add_component<RigidBody>();
  body.edit_def().kinematic = true;
  SceneObject& bed = truck.add_child("Bed");
  bed.add_component<BoxShape>();
  SceneObject& post = box("Post", {-10, 0, 0}, {1, 1, 1});
  auto& physics = *world.service<engine::PhysicsSystem>();
  // Also asks that the hit names the truck's body, so a bed that had turned into a collider on its
  // own would fail here.
  auto bed_at = [&](float x, float z) {
    auto hit = physics.raycast({x, 5, z}, {0, -1, 0}, 10.0f);
    return hit && hit->object == &bed && hit->body == &body;
  };
  // The post has no RigidBody, so the simulation holds a body for the collider itself, and that
  // body's motion type is read here.
  auto post_motion = [&] {
    return physics.simulation().motion(post.find_component<BoxShape>()->own_body_id());
  };
  for (bool step_between : {false, true}) {
    SCOPED_TRACE(step_between ? "with a step" : "queries only");
    auto settle = [&] {
      if (step_between) tick();
    };
    // Resets both poses at the start of a pass, because the pass before ended with the truck at x
    // = 5 and the bed at z = -3.
    truck.set_position({0, 0, 0});
    bed.set_local_position({0, 0, 0});
    settle();
    ASSERT_TRUE(bed_at(0, 0));
    bed.set_local_position({0, 0, 3});
    settle();
    EXPECT_TRUE(bed_at(0, 3)) << "the member moved on its own";
    EXPECT_FALSE(bed_at(0, 0));
    // Moves the truck alone: the bed's local z = 3 is unchanged, so it has to appear at (5, 3).
    truck.set_position({5, 0, 0});
    settle();
    EXPECT_TRUE(bed_at(5, 3)) << "the member rides with its body";
    bed.set_local_position({0, 0, -3});
    settle();
    EXPECT_TRUE(bed_at(5, -3));
    EXPECT_FALSE(bed_at(5, 3));
  }
  // Counts as a write but leaves the pose as it was. If the write alone turned the post kinematic,
  // walls that code merely sets in place again would no longer be static.
  post.set_position({-10, 0, 0});
  tick();
  EXPECT_EQ(post_motion(), engine::BodyMotion::static_body) << "written with the pose it has";
  post.set_position({-10, 0, 1});
  tick();
  EXPECT_EQ(post_motion(), engine::BodyMotion::kinematic);
}

TEST_F(PhysicsScene, SceneFilesBuildBodiesAndRejectBadPhysicsFieldsWithTheirPlace) {
  engine::SceneData good{"level.json", "Level", nlohmann::json::parse(R"([
    {"name": "Floor", "position": [0, -0.5, 0], "components": [{"type": "BoxShape", "size": [20, 1, 20]}]},
    {
        "name": "Ramp",
        "components": [
            {
                "type": "MeshShape",
                "mesh": {"vertices": [[-1, 0, -1], [1, 0, -1], [0, 0, 1]], "triangles": [0, 2, 1]}
            }
        ]
    },
    {
        "name": "Cart",
        "tag": "VehiclePlayer",
        "position": [0, 2, 0],
        "components": [
            {"type": "RigidBody", "mass": 800, "frozen": ["rotation_x", "rotation_z"]},
            {"type": "CapsuleShape", "radius": 0.5, "height": 2, "direction": "z"}
        ]
    }
])")};
  // After this call the objects exist and can be looked up by name, so no tick is needed before
  // find().
  world.load_scene_now(good, "Level", 0);
  SceneObject* cart = world.find("Cart");
  ASSERT_NE(cart, nullptr);
  auto* rb = cart->find_component<RigidBody>();
  ASSERT_NE(rb, nullptr);
  EXPECT_FLOAT_EQ(rb->def().mass, 800.0f);
  EXPECT_TRUE(rb->def().frozen.rotation.x && rb->def().frozen.rotation.z);
  EXPECT_FALSE(rb->def().frozen.rotation.y);
  // Two seconds, enough to fall from y = 2 and come to rest. An upright capsule of this size would
  // settle higher than 0.5, so the height also shows that the direction was read.
  for (int i = 0; i < 100; ++i) world.tick(0.02);
  EXPECT_NEAR(cart->position().y, 0.5f, 0.05f) << "a Z capsule of radius 0.5 lies on the floor";

  // Holds one faulty component as JSON, the JSON pointer at which the error has to place it, and a
  // fragment of the message.
  struct Case {
    const char* component;
    const char* pointer;
    const char* message;
  };
  // The numbers sit just past the limits: with a single vertex an index must be below 1, and layer
  // 32 is the first above 31. Pointers with a trailing number have to name the faulty entry, not
  // just its list.
  const Case cases[] = {
      {R"({"type": "RigidBody", "frozen": ["everything"]})", "/objects/0/components/0/frozen/0",
       "unknown axis"},
      {R"({"type": "MeshShape", "mesh": {"vertices": [[0, 0, 0]], "triangles": [0, 0, 3]}})",
       "/objects/0/components/0/mesh/triangles/2", "below 1"},
      {R"({"type": "MeshShape", "mesh": {"vertices": [[0, 0]], "triangles": [0, 0, 0]}})",
       "/objects/0/components/0/mesh/vertices/0", "3 numbers"},
      {R"({"type": "CapsuleShape", "direction": "W"})", "/objects/0/components/0/direction",
       "one of: x, y, z"},
      {R"({"type": "SphereShape", "layer": 32})", "/objects/0/components/0/layer", "from 0 to 31"},
      {R"({"type": "SphereShape", "ignored_layers": [1, -1]})", "/objects/0/components/0/ignored_layers/1",
       "from 0 to 31"},
      {R"({"type": "BoxShape", "ignored_layers": 3})", "/objects/0/components/0/ignored_layers",
       "array of layer numbers"},
  };
  for (const Case& c : cases) {
    // Wraps the component in a scene with one object, which is why the expected pointers begin
    // with /objects/0/components/0.
    engine::SceneData bad{"bad.json", "Bad",
                          nlohmann::json::array({{{"name", "Thing"}, {"components", {nlohmann::json::parse(c.component)}}}})};
    auto built = engine::build_scene_objects(world, bad);
    // Has to stop the test here, since error() is read next and there is none to read when the
    // build succeeds.
    ASSERT_FALSE(built) << c.component;
    const engine::Error& e = built.error();
    EXPECT_EQ(e.file, "bad.json") << e.text();
    // Matches the pointer as a prefix, so the reported place may go deeper than the one listed.
    EXPECT_EQ(e.place.rfind(c.pointer, 0), 0u) << e.text();
    EXPECT_NE(e.message.find(c.message), std::string::npos) << e.text();
  }
}

// A walker in the game's style: a solid capsule and a reaction sphere on one object, on a layer whose sphere
// ignores its own layer and static colliders. It senses what moves and is not a walker, and never itself.
TEST_F(PhysicsScene, CollisionLayersKeepASensorToWhatItIsMeantToSense) {
  // All the others stand less than 3 m from the walker, inside its sphere, so the layer and static
  // rules decide what is sensed and not the distance.
  engine::SceneData scene{"walkers.json", "Walkers", nlohmann::json::parse(R"([
    {"name": "Wall", "position": [1, 0, 0], "components": [{"type": "BoxShape", "size": [1, 3, 1]}]},
    {"name": "Walker", "position": [0, 0, 0], "components": [
        {"type": "CapsuleShape", "layer": 1, "radius": 0.3, "height": 1.8},
        {"type": "SphereShape", "sensor": true, "layer": 1, "ignored_layers": [1], "ignore_static": true,
         "radius": 3}]},
    {"name": "Other", "position": [1.5, 0, 1], "components": [
        {"type": "CapsuleShape", "layer": 1, "radius": 0.3, "height": 1.8}]},
    {"name": "Door", "position": [-1, 0, 0], "components": [{"type": "BoxShape", "size": [1, 3, 1]}]},
    {"name": "Cart", "position": [0, 0, -1.5], "components": [
        {"type": "RigidBody", "kinematic": true}, {"type": "BoxShape", "size": [1, 1, 1]}]}
])")};
  world.load_scene_now(scene, "Walkers", 0);
  SceneObject* walker = world.find("Walker");
  SceneObject* other = world.find("Other");
  ASSERT_TRUE(walker && other);
  Listener& heard = listen(*walker);
  tick();
  // Walkers move, so their colliders are kinematic from then on; the door moves once too.
  walker->set_position({0, 0, 0.01f});
  other->set_position({1.5f, 0, 1.01f});
  world.find("Door")->set_position({-1, 0, 0.01f});
  tick(2);
  EXPECT_EQ(heard.count("enter Cart"), 1) << "a moving body is sensed";
  EXPECT_EQ(heard.count("enter Door"), 1) << "a collider that moved is no longer static";
  EXPECT_EQ(heard.count("enter Wall"), 0) << "static colliders are ignored";
  EXPECT_EQ(heard.count("enter Other"), 0) << "the sphere ignores the walkers' layer";
  EXPECT_EQ(heard.count("enter Walker"), 0) << "an object never senses itself";
}

TEST_F(PhysicsScene, AMeshColliderWithoutTrianglesSaysSoAndStaysOut) {
  SceneObject& o = world.create_object("Statue");
  auto& mesh = o.add_component<engine::MeshShape>();
  // The shape was added without mesh data; the refusal has to come while the world runs, as a log
  // line, and not stop the tick.
  tick();
  EXPECT_FALSE(mesh.in_simulation());
  // back() on an empty vector is undefined, so the test ends here when nothing was logged.
  ASSERT_FALSE(world.log_lines().empty());
  EXPECT_NE(world.log_lines().back().find("Statue"), std::string::npos);
  EXPECT_NE(world.log_lines().back().find("no triangles"), std::string::npos);
}

TEST_F(PhysicsScene, UnloadingASceneEndsItsOverlapsWithoutTellingAnyone) {
  engine::SceneData scene{"level.json", "Level", nlohmann::json::parse(R"([
    {"name": "Zone", "components": [{"type": "BoxShape", "sensor": true, "size": [4, 4, 4]}]}
  ])")};
  SceneObject& cart = ball("Cart", {0, 0, 0}, true);
  // Lets the cart and its log survive the second load, so the log can show what the unload did and
  // did not send.
  world.make_persistent(cart);
  Listener& heard = listen(cart);
  world.load_scene_now(scene, "Level", 0);
  tick(2);
  ASSERT_EQ(heard.heard, (std::vector<std::string>{"enter Zone", "stay Zone"}));

  // Loads the same scene again: the new zone has the old one's name and place, and a leftover
  // overlap would show up as a stay instead of an enter.
  world.load_scene_now(scene, "Level", 0);
  EXPECT_EQ(heard.count("exit Zone"), 0) << "the old zone goes with its scene, unannounced";
  tick();
  EXPECT_EQ(heard.heard.back(), "enter Zone") << "the new scene's zone is a fresh overlap";
  // The cart and the new zone; a third body would be the old zone left behind in the simulation.
  // The clock has no collider and adds none.
  EXPECT_EQ(world.service<engine::PhysicsSystem>()->simulation().body_count(), 2u);
}

}  // namespace
