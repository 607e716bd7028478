// Civilians in the world fixture: hits by the player's cart, slowing near the player, the punch and walk
// reactions, the hide-and-return sequence, and the patrol walker.
#include <functional>
#include <glm/geometric.hpp>

#include "engine/anim/animator.h"
#include "engine/nav/nav_agent.h"
#include "engine/physics/collision_shape.h"
#include "engine/physics/rigid_body.h"
#include "engine/render/model.h"
#include "game/gameplay/game_manager.h"
#include "game/world/civilian_behaviour_script.h"
#include "game/world/civilian_collision_detector.h"
#include "game/world/civilians_point_script.h"
#include "game/world/vehicle_detector_script.h"
#include "packages/vehicle/vehicle_controller.h"
#include "packages/waypoint/agent_mover.h"
#include "packages/waypoint/movement_animator.h"
#include "tests/game/world/world_fixture.h"

namespace {

using game::CivilianBehaviourScript;

// Builds a new world for every test and checks how two civilians react to the player's cart, to a
// person on foot and to other traffic. Contacts come either from physics, with a driven cart or a
// ram, or from a probe handed straight to the handler of a script on the civilian's first child.
// The outcome is read back from the shared GameManager count, the alert dialog, the mover or
// agent, the animator state and the log. Several waits are checked just before and just after
// their limit, and a time scale of 0 tells real time from game time.
struct CivilianTest : ::testing::Test {
  // Declared first because members are built in this order and the two references below are looked
  // up in it.
  test::WorldFixture f;
  engine::SceneObject& walker = f.at("Civilian1");     // on a waypoint path (agent mover)
  engine::SceneObject& patroller = f.at("Civilian2");  // patrolled, no mover
  // The script sits on the civilian's first child, while the animator and the agent sit on the
  // civilian itself. The pointers are dereferenced unchecked, so pass a civilian that has both the
  // child and the script.
  CivilianBehaviourScript& behaviour(engine::SceneObject& civilian) {
    return *civilian.child(0)->find_component<CivilianBehaviourScript>();
  }
  engine::Animator& animator(engine::SceneObject& civilian) {
    return *civilian.find_component<engine::Animator>();
  }
  engine::NavAgent& agent(engine::SceneObject& civilian) {
    return *civilian.find_component<engine::NavAgent>();
  }
  int deaths() { return game::GameManager::instance->civilianDeathCount; }
  bool alert_active() { return f.at("Canvas/AlertDg").active_flag(); }

  // A floating body tagged like the player's vehicle, moving at `speed`, for contacts delivered by hand.
  engine::SceneObject& probe(float speed, const std::string& tag = "VehiclePlayer", bool with_body = true) {
    engine::SceneObject& o = f.world.create_object("Probe");
    o.set_position({30, 5, 60});
    o.set_tag(tag);
    o.add_component<engine::BoxShape>();
    // With a body the world advances three frames in here, so the civilians move on before the
    // caller gets the probe. Without one no time passes.
    if (with_body) {
      auto& body = o.add_component<engine::RigidBody>();
      // With gravity on, the body would start to fall and its speed would no longer be just the
      // one asked for.
      body.edit_def().gravity = false;
      f.world.tick(test::WorldFixture::kFrame);
      body.set_velocity({speed, 0, 0});
      // The speed a contact reads is the one a physics step began with; two frames hold at least one step.
      f.world.tick(test::WorldFixture::kFrame);
      f.world.tick(test::WorldFixture::kFrame);
    }
    return o;
  }
  // Lets a downed civilian get up, so the next contact is a new hit.
  void get_up() { f.run(CivilianBehaviourScript::kGetUpSeconds + 0.1); }
};

TEST_F(CivilianTest, CartDrivenIntoAWalkerCountsRaisesTheAlertAndDownsItUntilItGetsUpInRealTime) {
  auto& cart = f.get<pkg::VehicleController>("PlayerCart");
  cart.set_input(1, 0, 0);
  // Gives the cart up to 480 frames to reach the walker and stops at the first hit, so the checks
  // below see the state right after it.
  for (int i = 0; i < 60 * 8 && deaths() == 0; ++i) f.world.tick(test::WorldFixture::kFrame);
  cart.set_input(0, 0, 1);
  ASSERT_EQ(deaths(), 1);
  // The speed at impact is not fixed here, so either the slow line AAA or the fast line BBB will
  // do, as long as there is one in total.
  EXPECT_EQ(f.count_log("AAA") + f.count_log("BBB"), 1) << "one pass, one hit";
  EXPECT_TRUE(alert_active());
  auto& mover = *walker.find_component<pkg::AgentMover>();
  EXPECT_TRUE(mover.is_stopped());
  // The animator is read a frame after the hit, which gives its state machine an update in which
  // to enter Death.
  f.world.tick(test::WorldFixture::kFrame);
  EXPECT_EQ(animator(walker).current_state(), "Death");

  // A result dialog stops the game clock; the civilian still gets up after 3.9 s of real time.
  f.world.set_time_scale(0);
  // 3.7 s is still short of the limit and the next 0.3 s makes 4.0 s, so the rise is caught
  // between the two checks.
  f.run(3.7);
  EXPECT_TRUE(mover.is_stopped());
  f.run(0.3);
  EXPECT_FALSE(mover.is_stopped());
  EXPECT_EQ(animator(walker).current_state(), "GetUp");
  EXPECT_EQ(deaths(), 1);
  // The clock has to run again before the animation can get from GetUp back to Walk.
  f.world.set_time_scale(1);
  f.run(2.5);
  EXPECT_EQ(animator(walker).current_state(), "Walk");
  EXPECT_EQ(game::GameManager::instance->civilianHitCount, 0);
}

TEST_F(CivilianTest, HitSpeedDecidesBetweenFastSlowAndNothing) {
  struct Case {
    float speed;
    const char* tag;
    bool body;
    const char* line;  // nullptr: no hit
  };
  // 12 gives the fast line BBB and 0 the slow line AAA, while 10 has its speed logged but is not a
  // hit. The last two rows each change one thing about the fast hit, the tag or the body, and that
  // is enough to make it nothing.
  const Case cases[] = {
      {12, "VehiclePlayer", true, "BBB"},    {0, "VehiclePlayer", true, "AAA"},
      {10, "VehiclePlayer", true, nullptr},  {12, "TrafficVehicle", true, nullptr},
      {12, "VehiclePlayer", false, nullptr},
  };
  auto& mover = *walker.find_component<pkg::AgentMover>();
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.tag) + " at " + std::to_string(c.speed));
    // The wait comes first so that a hit from the previous row is over. Then the count, the dialog
    // and the mover go back to their untouched state, and what the checks find can only come from
    // this row's contact.
    get_up();
    game::GameManager::instance->civilianDeathCount = 0;
    f.at("Canvas/AlertDg").set_active(false);
    mover.resume();
    // Marks where the log stands now, so that the lines of earlier rows are left out of the
    // comparison.
    const std::size_t lines = f.world.log_lines().size();
    behaviour(walker).on_contact_enter(probe(c.speed, c.tag, c.body));
    const std::vector<std::string> written(f.world.log_lines().begin() + static_cast<long>(lines),
                                           f.world.log_lines().end());
    const bool hit = c.line != nullptr;
    EXPECT_EQ(deaths(), hit ? 1 : 0);
    EXPECT_EQ(alert_active(), hit);
    EXPECT_EQ(mover.is_stopped(), hit);
    if (hit) {
      // A hit writes the speed first and the verdict second, which puts the verdict at index 1.
      // The assert keeps that index in range.
      ASSERT_EQ(written.size(), 2u);
      EXPECT_EQ(written[1], c.line);
    } else if (c.body && std::string(c.tag) == "VehiclePlayer") {
      EXPECT_EQ(written, std::vector<std::string>{"10"}) << "only the speed line";
    } else {
      EXPECT_TRUE(written.empty());
    }
  }
}

TEST_F(CivilianTest, ContactsWhileDownAreOneHitAndAContactAfterGettingUpIsANewOne) {
  engine::SceneObject& cart = probe(0);
  auto& mover = *walker.find_component<pkg::AgentMover>();
  behaviour(walker).on_contact_enter(cart);
  f.run(1.0);
  behaviour(walker).on_contact_enter(cart);  // the cart slid round the capsule and touched again
  f.run(2.0);
  behaviour(walker).on_contact_enter(cart);  // still within the get-up time
  EXPECT_EQ(deaths(), 1);
  EXPECT_EQ(f.count_log("AAA"), 1);
  // The touches came at 0, 1.0 and 3.0 s. Had a later one restarted the 3.9 s, the walker would
  // stay down until 4.9 or 6.9 s and still be stopped here.
  f.run(0.95);  // 3.95 s after the first contact
  EXPECT_FALSE(mover.is_stopped()) << "the get-up counts from the hit, not from the later touches";
  behaviour(walker).on_contact_enter(cart);
  EXPECT_EQ(deaths(), 2) << "up again, a new contact is a new hit";
  EXPECT_TRUE(mover.is_stopped());
}

TEST_F(CivilianTest, ARamReadsTheSpeedTheCartCameInWith) {
  // Driven by physics, not by hand: the step that reports the contact has already stopped the body against
  // the capsule, and the hit must still read as fast.
  const glm::vec3 at = walker.position();
  engine::SceneObject& ram = f.world.create_object("Ram");
  ram.set_tag("VehiclePlayer");
  // The ram starts 2.5 to the -x side and covers that at 16.67 in about 0.15 s, so the walker has
  // little time to leave its line.
  ram.set_position(at + glm::vec3(-2.5f, 0.9f, 0.0f));
  ram.add_component<engine::BoxShape>();
  auto& body = ram.add_component<engine::RigidBody>();
  body.edit_def().gravity = false;
  body.edit_def().mass = 400.0f;
  // Same order as in probe: the definition is edited before the body's first frame and the
  // velocity is set after it.
  f.world.tick(test::WorldFixture::kFrame);
  body.set_velocity({16.67f, 0, 0});
  for (int i = 0; i < 60 && deaths() == 0; ++i) f.world.tick(test::WorldFixture::kFrame);
  ASSERT_EQ(deaths(), 1);
  EXPECT_EQ(f.count_log("BBB"), 1);
  EXPECT_EQ(f.count_log("AAA"), 0);
}

TEST_F(CivilianTest, APatrolledCivilianWithoutAMoverHoldsStillWhileDownAndWalksOnAfter) {
  f.run(0.5);
  engine::SceneObject& cart = probe(0);
  behaviour(patroller).on_contact_enter(cart);
  EXPECT_EQ(deaths(), 1);
  // With no mover to ask, the halt has to show on the NavAgent itself.
  EXPECT_TRUE(agent(patroller).stopped);
  const glm::vec3 down_at = patroller.position();
  // 3.0 s lies inside the 3.9 s on the ground, and the further 1.0 s below takes it past the end.
  f.run(3.0);
  EXPECT_LT(glm::length(patroller.position() - down_at), 0.05f) << "a fallen figure must not glide";
  f.run(1.0);
  EXPECT_FALSE(agent(patroller).stopped);
  f.run(2.0);
  EXPECT_GT(glm::length(patroller.position() - down_at), 0.5f);
}

TEST_F(CivilianTest, SlowsWhileThePlayerIsCloseOnlyWithTheAnimCollidChild) {
  engine::SceneObject& cart = probe(0);
  engine::SceneObject& on_foot = probe(0, "ThirdPersonPlayer");
  engine::SceneObject& other = probe(0, "TrafficVehicle");
  auto& b = behaviour(walker);
  b.on_sensor_enter(other);
  EXPECT_FLOAT_EQ(agent(walker).speed, 1.5f);
  b.on_sensor_enter(cart);
  EXPECT_FLOAT_EQ(agent(walker).speed, 0.09f);
  b.on_sensor_exit(cart);
  EXPECT_FLOAT_EQ(agent(walker).speed, 1.5f);
  b.on_sensor_enter(on_foot);
  EXPECT_FLOAT_EQ(agent(walker).speed, 0.09f);
  // The person on foot has not left the sensor, so the speed is put back by hand. Otherwise the
  // last check would start from 0.09.
  agent(walker).speed = 1.5f;

  // Takes away the child name the script looks for. The same cart slowed the walker a moment ago,
  // so the name must be looked up on entry and not remembered from an earlier one.
  walker.child(0)->child(0)->set_name("CollisionShape");
  b.on_sensor_enter(cart);
  EXPECT_FLOAT_EQ(agent(walker).speed, 1.5f);
}

TEST_F(CivilianTest, PunchStopsTurnsAndRunsOffInGameTime) {
  engine::SceneObject& player = probe(0, "ThirdPersonPlayer");
  // The walker's position is read after the probe is made, because making it runs three frames in
  // which the walker moves on.
  player.set_position(walker.position() + glm::vec3(3, 0, 0));
  auto& detector = *walker.child(0)->find_component<game::CivilianCollisionDetector>();
  EXPECT_EQ(detector.ParentNavmeshAgent.get(), &agent(walker));
  detector.on_sensor_enter(player);
  EXPECT_EQ(f.count_log("Probe"), 1);
  EXPECT_TRUE(agent(walker).stopped);
  // The player stands on the +x side. A dot product above 0.9 means the walker faces it to within
  // about 26 degrees, and no frame has run since the sensor call, so the turn is immediate.
  EXPECT_GT(glm::dot(walker.forward(), glm::vec3(1, 0, 0)), 0.9f);
  f.world.tick(test::WorldFixture::kFrame);
  EXPECT_EQ(animator(walker).current_state(), "CrossPunch");

  f.world.set_time_scale(0);
  // Once the clock runs, the wait ends within 1.6 s. Three seconds with the clock stopped would
  // therefore expose a timer that counts real time.
  f.run(3);
  EXPECT_TRUE(agent(walker).stopped) << "the punch waits in game time";
  f.world.set_time_scale(1);
  f.run(1.6);
  EXPECT_FALSE(agent(walker).stopped);
  EXPECT_EQ(animator(walker).current_state(), "Run");
  f.run(5.1);
  EXPECT_EQ(animator(walker).current_state(), "Walk");
}

TEST_F(CivilianTest, WalksForAWhileOnlyWhenTheVehicleArrivesAtRest) {
  auto& detector = *patroller.child(0)->find_component<game::VehicleDetectorScript>();
  // Nothing else drives this figure's state machine during the case.
  patroller.find_component<pkg::MovementAnimator>()->set_enabled(false);
  animator(patroller).set_float("Speed", 0);
  animator(patroller).play("Idle");
  engine::SceneObject& driving = probe(5);
  engine::SceneObject& bodiless = probe(0, "VehiclePlayer", false);
  detector.on_sensor_enter(driving);
  detector.on_sensor_enter(bodiless);
  // The trigger is read before another frame runs, since the state machine uses it up when it
  // updates.
  EXPECT_FALSE(animator(patroller).state_machine()->trigger_pending("IdleToWalk"));

  engine::SceneObject& parked = probe(0);
  parked.find_component<engine::RigidBody>()->set_kinematic(true);
  detector.on_sensor_enter(parked);
  EXPECT_TRUE(animator(patroller).state_machine()->trigger_pending("IdleToWalk"));
  f.world.set_time_scale(0);
  f.world.tick(test::WorldFixture::kFrame);
  EXPECT_EQ(animator(patroller).current_state(), "Walk");
  // With the clock stopped the cross-fade into Walk never ends, so WalkToIdle waits as a pending trigger.
  auto walk_over = [&] {
    return animator(patroller).current_state() == "Idle" ||
           animator(patroller).state_machine()->trigger_pending("WalkToIdle");
  };
  // Together with the single frame above, 2.85 s is just short of the walk's length, and the next
  // 0.2 s takes it past 3 s.
  f.run(2.85);
  EXPECT_FALSE(walk_over());
  f.run(0.2);
  EXPECT_TRUE(walk_over()) << "the walk lasts timeToStopInIdle of real time";
}

TEST_F(CivilianTest, HideAndReturnSkipsMissingPartsAndClearsOnlyWhatItSet) {
  auto& b = behaviour(walker);
  auto& driver = *walker.find_component<pkg::MovementAnimator>();
  auto& body = *walker.child(1)->find_component<engine::Model>();
  // The limbs hang below the second child; one that was already hidden stays hidden.
  std::vector<engine::Model*> limbs;
  // A std::function rather than a plain lambda, because the body calls itself by name to go down
  // through the children.
  std::function<void(engine::SceneObject&)> gather = [&](engine::SceneObject& o) {
    for (const auto& child : o.children()) {
      for (engine::Model* m : child->find_components<engine::Model>()) limbs.push_back(m);
      gather(*child);
    }
  };
  gather(*walker.child(1));
  // One limb is hidden beforehand and at least one other must be left for the sequence to hide and
  // show. With a single limb the loop over the restored ones would check nothing.
  ASSERT_GE(limbs.size(), 2u) << "the figure has limbs";
  limbs.back()->set_enabled(false);
  b.start_sequence(b.GameObjectFalse(engine::Ref<engine::SceneObject>(&walker)));
  // The sequence runs in three stages: parts and driver are off by 3.05 s, back on by 6.05 s, and
  // isDie is cleared by 7.05 s.
  f.run(3.05);
  EXPECT_FALSE(body.enabled());
  for (engine::Model* limb : limbs) EXPECT_FALSE(limb->enabled()) << limb->object().path();
  EXPECT_FALSE(driver.enabled());
  EXPECT_TRUE(driver.isDie);
  f.run(3.0);
  EXPECT_TRUE(body.enabled());
  for (std::size_t i = 0; i + 1 < limbs.size(); ++i)
    EXPECT_TRUE(limbs[i]->enabled()) << limbs[i]->object().path();
  EXPECT_FALSE(limbs.back()->enabled()) << "a part hidden before stays hidden";
  EXPECT_TRUE(driver.enabled());
  EXPECT_FLOAT_EQ(agent(walker).speed, 1.5f);
  f.run(1.0);
  EXPECT_FALSE(driver.isDie);
  EXPECT_EQ(f.count_log("Civilian1"), 1);

  // No driver: the renderer still hides, isDie set elsewhere stays, and the gap is logged once.
  f.world.destroy(driver);
  f.world.tick(test::WorldFixture::kFrame);
  // 7.1 s covers a whole sequence, so the second round starts after the first has ended. Two
  // rounds are needed to show that the line is not written again.
  for (int round = 0; round < 2; ++round) {
    b.start_sequence(b.GameObjectFalse(engine::Ref<engine::SceneObject>(&walker)));
    f.run(7.1);
  }
  int driver_lines = 0;
  for (const auto& l : f.world.log_lines())
    driver_lines += l.find("has no MovementAnimator") != std::string::npos;
  EXPECT_EQ(driver_lines, 1);

  // Fewer than two children: nothing to hide, nothing cleared.
  auto& p_driver = *patroller.find_component<pkg::MovementAnimator>();
  // Set by hand so that a wrong clearing would show: with one child left, the sequence must give
  // up before it touches the driver.
  p_driver.isDie = true;
  f.world.destroy(*patroller.child(1));
  f.world.tick(test::WorldFixture::kFrame);
  auto& pb = behaviour(patroller);
  pb.start_sequence(pb.GameObjectFalse(engine::Ref<engine::SceneObject>(&patroller)));
  f.run(7.1);
  EXPECT_TRUE(p_driver.isDie);
  EXPECT_TRUE(p_driver.enabled());
}

TEST_F(CivilianTest, DiedDeactivatesAfterRealTime) {
  auto& b = behaviour(walker);
  f.world.set_time_scale(0);
  b.start_sequence(b.CivilianDied(engine::Ref<engine::SceneObject>(&walker)));
  // With the clock stopped, the walker is still active at 1.6 s and gone by 1.8 s.
  f.run(1.6);
  EXPECT_TRUE(walker.active_flag());
  f.run(0.2);
  EXPECT_FALSE(walker.active_flag());
}

TEST_F(CivilianTest, PatrolWalksThePointsAndMoveTowardsStopsPastTheEnd) {
  auto& patrol = *patroller.find_component<game::CiviliansPointScript>();
  EXPECT_EQ(patrol.listLength, 3);
  f.run(20);
  EXPECT_GE(patrol.destinationPointsCount, 1);
  EXPECT_LT(glm::length(patroller.position() - f.at("Paths/PatrolPoints/P0").position()), 12.0f);

  engine::SceneObject& mover = f.world.create_object("Direct");
  auto& direct = mover.add_component<game::CiviliansPointScript>();
  direct.updateController = false;
  direct.speed = 2;
  // An empty list must leave the object at the origin where it was created, with no point read
  // from the list.
  direct.MoveTowardsDestin();  // empty list
  EXPECT_EQ(mover.position(), glm::vec3(0));
  engine::SceneObject& target = f.world.create_object("Target");
  target.set_position({3, 0, 0});
  direct.Destinations = {engine::Ref<engine::SceneObject>(&target)};
  for (int i = 0; i < 120; ++i) {
    f.world.tick(test::WorldFixture::kFrame);
    direct.MoveTowardsDestin();
  }
  EXPECT_EQ(direct.destinCount, 1);
  const glm::vec3 there = mover.position();
  // The point counts as reached from some distance, so the object may stop short of x = 3.
  EXPECT_NEAR(there.x, 3.0f, 1.0f);
  // destinCount is now 1, equal to the size of the list, so a further call has no point to read
  // and must change neither position nor count.
  direct.MoveTowardsDestin();  // past the end: nothing
  EXPECT_EQ(mover.position(), there);
  EXPECT_EQ(direct.destinCount, 1);
}

}  // namespace
