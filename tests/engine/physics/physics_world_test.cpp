/*
 * Checks the physics world from the outside: the tests create bodies from definitions, advance the
 * world in fixed steps, and compare the events, poses and query hits that come back. Two helpers
 * build one-shape bodies, and a small log turns events into labelled lines and counts. No world is
 * shared between tests, and the table tests build a new one per row. Events collect inside the
 * world until take_events drains them, so how often a test drains decides which steps a batch
 * covers. Ray and overlap queries answer for the current poses without a step, whereas new pairs
 * are found by stepping.
 */
#include "engine/physics/physics_world.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using engine::BodyDef;
using engine::BodyId;
using engine::CollisionFilter;
using engine::BodyMotion;
using engine::CollisionShapeDef;
using engine::PhysicsEvent;
using engine::PhysicsEventKind;
using engine::PhysicsWorld;
using engine::ShapeId;

// Seconds per step, so 50 steps make one second; the expected velocities and loop lengths below
// depend on it.
constexpr double kStep = 0.02;

// Takes half extents, not full sizes: a half height of 0.5 centred at y = -0.5 puts the top face
// at y = 0. The default mass of 0 gives a static body unless the caller also sets the kinematic
// flag.
BodyDef box_body(glm::vec3 position, glm::vec3 half, float mass = 0.0f, bool trigger = false) {
  BodyDef def;
  def.shapes.push_back(CollisionShapeDef::box(half));
  def.position = position;
  def.mass = mass;
  def.is_sensor = trigger;
  return def;
}

// Mass has no default here because it decides the motion: above 0 the sphere is dynamic, at 0 it
// is static, and the kinematic flag overrides both.
BodyDef sphere_body(glm::vec3 position, float radius, float mass) {
  BodyDef def;
  def.shapes.push_back(CollisionShapeDef::sphere(radius));
  def.position = position;
  def.mass = mass;
  return def;
}

// Trigger events of one pair, as "<step>:<kind>", over a run of steps.
struct EventLog {
  // Grows over successive add calls, so one log can span a whole run; the counters below tally the
  // same events by kind.
  std::vector<std::string> lines;
  int enters = 0, stays = 0, exits = 0, contacts = 0;
  // The step number is only a label supplied by the caller. Events drained after several steps
  // therefore share one label, as in the test that logs an enter and a stay both under 0.
  void add(int step, const std::vector<PhysicsEvent>& events) {
    for (auto& e : events) {
      const char* kind = "";
      switch (e.kind) {
        case PhysicsEventKind::trigger_enter: kind = "enter", ++enters; break;
        case PhysicsEventKind::trigger_stay: kind = "stay", ++stays; break;
        case PhysicsEventKind::trigger_exit: kind = "exit", ++exits; break;
        case PhysicsEventKind::contact_enter: kind = "contact", ++contacts; break;
      }
      lines.push_back(std::to_string(step) + ":" + kind);
    }
  }
};

// The geometry sets the order of events: the ball starts with its underside at y = 5.75, the
// trigger fills y = 2.5 to 3.5, and the floor's top is at 0. The ball's centre thus overlaps the
// trigger between about 3.75 and 2.25, and only later reaches the floor.
TEST(PhysicsWorld, FallingBodyPassesThroughATriggerWithEnterStaysAndOneExitThenLandsOnce) {
  PhysicsWorld world;
  BodyId floor = world.create_body(box_body({0, -0.5f, 0}, {10, 0.5f, 10})).value();
  BodyId trigger = world.create_body(box_body({0, 3, 0}, {1, 0.5f, 1}, 0.0f, true)).value();
  BodyId ball = world.create_body(sphere_body({0, 6, 0}, 0.25f, 1.0f)).value();
  ASSERT_TRUE(floor && trigger && ball);

  EventLog log;
  int first_enter = -1, exit_step = -1;
  for (int step = 0; step < 150; ++step) {
    world.step(kStep);
    // Drained after every step so that the loop index really is the step in which the event arose.
    auto events = world.take_events();
    for (auto& e : events) {
      if (e.kind == PhysicsEventKind::trigger_enter) {
        first_enter = step;
        EXPECT_EQ(e.body_a, trigger) << "the trigger is side a";
        EXPECT_EQ(e.body_b, ball);
      }
      if (e.kind == PhysicsEventKind::trigger_exit) exit_step = step;
    }
    log.add(step, events);
  }
  EXPECT_EQ(log.enters, 1);
  EXPECT_EQ(log.exits, 1);
  EXPECT_EQ(log.contacts, 1) << "resting on the floor is one touch";
  // Stops the test here if no enter was seen, since first_enter would still be -1 and the checks
  // below would compare meaningless steps. For example, an enter at step 30 and an exit at step 40
  // leave steps 31 to 39, which is 9 stays.
  ASSERT_GE(first_enter, 0);
  // Between enter and exit every step is a stay, nothing else.
  EXPECT_EQ(log.stays, exit_step - first_enter - 1);
  EXPECT_GT(log.stays, 3);
  // These are the first two lines of the whole run, so the check also shows that no event came
  // before the enter.
  std::vector<std::string> around_enter(log.lines.begin(), log.lines.begin() + 2);
  EXPECT_EQ(around_enter,
            (std::vector<std::string>{std::to_string(first_enter) + ":enter", std::to_string(first_enter + 1) + ":stay"}));
  // The centre of a resting ball sits one radius above the floor's top; the tolerance leaves room
  // for solver settling and slight penetration.
  EXPECT_NEAR(world.pose(ball).position.y, 0.25f, 0.03f) << "the ball rests on the floor";
}

// Gravity is off and the spheres stand 10 m apart with a radius of 0.5, so the added acceleration
// is the only thing that can move them.
TEST(PhysicsWorld, AccelerationIsMassIndependentAndMovesOnlyDynamicBodies) {
  PhysicsWorld world({0, 0, 0});
  BodyId light = world.create_body(sphere_body({0, 0, 0}, 0.5f, 1.0f)).value();
  BodyId heavy = world.create_body(sphere_body({0, 0, 10}, 0.5f, 50.0f)).value();
  BodyDef kinematic_def = sphere_body({0, 0, 20}, 0.5f, 1.0f);
  // The flag wins over the mass of 1, which alone would have made this body dynamic.
  kinematic_def.kinematic = true;
  BodyId kinematic = world.create_body(kinematic_def).value();
  for (int i = 0; i < 50; ++i) {
    // An added acceleration acts for one step only and has to be given again before the next. If
    // it persisted, the calls would pile up: 2 * 0.02 * (1 + 2 + ... + 50) is 51 m/s instead of 2.
    for (BodyId b : {light, heavy, kinematic}) world.add_acceleration(b, {2, 0, 0});
    world.step(kStep);
  }
  EXPECT_NEAR(world.velocity(light).x, 2.0f, 1e-3f) << "1 s at 2 m/s^2";
  EXPECT_NEAR(world.velocity(heavy).x, 2.0f, 1e-3f);
  EXPECT_NEAR(world.pose(light).position.x, world.pose(heavy).position.x, 1e-4f);
  // Compared exactly, because a kinematic body must not drift even by a rounding error.
  EXPECT_EQ(world.pose(kinematic).position, glm::vec3(0, 0, 20));
  EXPECT_EQ(world.motion(kinematic), BodyMotion::kinematic);
}

TEST(PhysicsWorld, KinematicBodyIgnoresGravityAndStopsWhenFrozenMidFlight) {
  PhysicsWorld world;
  // Starts out dynamic through its mass of 2 and is switched while falling, so there is a real
  // velocity to lose.
  BodyId body = world.create_body(box_body({0, 5, 0}, {0.5f, 0.5f, 0.5f}, 2.0f)).value();
  for (int i = 0; i < 10; ++i) world.step(kStep);
  EXPECT_LT(world.velocity(body).y, -1.0f);
  world.set_kinematic(body, true);
  // Read after the switch, so this is the pose the body must hold through the loop below.
  glm::vec3 frozen = world.pose(body).position;
  // Both ways of pushing the body are tried. Neither may move it now, nor be stored up and
  // released when it turns dynamic again.
  for (int i = 0; i < 20; ++i) {
    world.add_acceleration(body, {0, 0, 50});
    world.set_velocity(body, {0, 0, 50});
    world.step(kStep);
  }
  EXPECT_EQ(world.pose(body).position, frozen);
  world.set_kinematic(body, false);
  EXPECT_EQ(world.motion(body), BodyMotion::dynamic);
  // Both the fall speed from before the freeze and the 50 m/s set during it must be gone.
  EXPECT_EQ(world.velocity(body), glm::vec3(0.0f)) << "released at rest";
  world.step(kStep);
  EXPECT_LT(world.pose(body).position.y, frozen.y) << "falls again once released";
}

TEST(PhysicsWorld, RemovedOrDisabledBodyInsideATriggerExitsAtOnceAndNeverStaysAgain) {
  // Removing and disabling must end the pair in the same way; they differ afterwards, in whether
  // the id stays valid and the body can come back.
  for (bool remove : {true, false}) {
    PhysicsWorld world({0, 0, 0});
    BodyId trigger = world.create_body(box_body({0, 0, 0}, {2, 2, 2}, 0.0f, true)).value();
    BodyId body = world.create_body(sphere_body({0, 0, 0}, 0.5f, 1.0f)).value();
    // Two steps without draining leave an enter and a stay queued together. Zero gravity keeps the
    // ball inside the trigger.
    world.step(kStep);
    world.step(kStep);
    EventLog before;
    before.add(0, world.take_events());
    EXPECT_EQ(before.lines, (std::vector<std::string>{"0:enter", "0:stay"}));

    if (remove)
      world.remove(body);
    else
      world.set_enabled(body, false);
    // No step lies between the change and this call, so the exit must have been queued by remove
    // or set_enabled itself.
    auto events = world.take_events();
    // An assertion rather than an expectation, because the lines below index the first event.
    ASSERT_EQ(events.size(), 1u) << (remove ? "remove" : "disable");
    EXPECT_EQ(events[0].kind, PhysicsEventKind::trigger_exit);
    EXPECT_EQ(events[0].body_a, trigger);
    EXPECT_EQ(events[0].body_b, body);
    // Stepping on checks that the ended pair leaves nothing behind: no late stay and no second
    // exit.
    for (int i = 0; i < 5; ++i) world.step(kStep);
    EXPECT_TRUE(world.take_events().empty());
    EXPECT_EQ(world.valid(body), !remove) << "a removed body's id reads invalid";

    if (!remove) {
      // The ball has not moved, so it is already overlapping when it returns. The pair has to
      // start over with an enter instead of resuming with a stay.
      world.set_enabled(body, true);
      world.step(kStep);
      EventLog again;
      again.add(0, world.take_events());
      EXPECT_EQ(again.lines, (std::vector<std::string>{"0:enter"})) << "re-enabled inside: a fresh enter";
    }
  }
}

TEST(PhysicsWorld, StaleIdsReadInvalidAfterTheirSlotIsReused) {
  PhysicsWorld world;
  BodyId first = world.create_body(box_body({0, 0, 0}, {1, 1, 1})).value();
  // Fetched while the body still exists, so that the shape id can be tested for staleness too.
  ShapeId first_shape = world.shapes(first).at(0);
  world.remove(first);
  BodyId second = world.create_body(box_body({0, 0, 0}, {1, 1, 1})).value();
  // Both ids carry the same index, so index alone cannot tell them apart; validity has to rest on
  // something else in the id. Without this check the test could pass merely because a different
  // slot was used.
  EXPECT_EQ(second.index, first.index) << "the slot is reused";
  EXPECT_FALSE(world.valid(first));
  EXPECT_FALSE(world.valid(first_shape));
  EXPECT_TRUE(world.valid(second));
  // The second body now occupies the slot this id points at, so an unchecked write would move it
  // to (5, 5, 5).
  world.set_pose(first, {5, 5, 5}, glm::quat(1, 0, 0, 0));
  EXPECT_EQ(world.pose(second).position, glm::vec3(0.0f)) << "a stale id changes nothing";
  EXPECT_EQ(world.body_count(), 1u);
}

// Who senses whom: triggers sense solid bodies that can move; solids touch when one of them is dynamic.
// A kinematic body of one shape off its origin collides through that shape moved into the body's pose; a body
// built in the slot such a body left must not start from the old one's shift (it sat a shift too low).
TEST(PhysicsWorld, ABodyInAReusedSlotSitsWhereItsDefinitionPutsIt) {
  PhysicsWorld world({0, 0, 0});
  // Built with one shape lifted 0.9 above the body's origin, the kind of body whose shift could
  // leak into its successor.
  auto raised_sphere = [](glm::vec3 position) {
    BodyDef def = sphere_body(position, 0.3f, 0.0f);
    def.shapes[0].offset = {0, 0.9f, 0};
    def.kinematic = true;
    return def;
  };
  // Created only to be removed, leaving its slot free for the next body.
  world.remove(world.create_body(raised_sphere({0, 0, 0})).value());
  const BodyId body = world.create_body(raised_sphere({5, 0, 0})).value();
  EXPECT_EQ(world.pose(body).position, glm::vec3(5, 0, 0));
  world.step(kStep);
  const auto hit = world.raycast({5, 5, 0}, {0, -1, 0}, 10.0f);
  ASSERT_TRUE(hit);
  // The sphere's top is at offset plus radius, 0.9 + 0.3 = 1.2. The ray starts at y = 5, well
  // above it.
  EXPECT_NEAR(hit->point.y, 1.2f, 1e-4f);
}

TEST(PhysicsWorld, PairsFormOnlyWhereAnEventCanMeanSomething) {
  struct Case {
    const char* name;
    BodyMotion a, b;
    bool a_trigger, b_trigger;
    int expected_events;  // after one step with both overlapping
  };
  // Each row sets one pairing rule beside a near neighbour. A trigger pairs with a solid if at
  // least one of the two is not static; two triggers never pair; two solids need a dynamic one
  // among them.
  const Case cases[] = {
      {"static trigger, dynamic solid", BodyMotion::static_body, BodyMotion::dynamic, true, false, 1},
      {"static trigger, kinematic solid", BodyMotion::static_body, BodyMotion::kinematic, true, false, 1},
      {"kinematic trigger, kinematic solid", BodyMotion::kinematic, BodyMotion::kinematic, true, false, 1},
      {"kinematic trigger, static solid", BodyMotion::kinematic, BodyMotion::static_body, true, false, 1},
      {"static trigger, static solid", BodyMotion::static_body, BodyMotion::static_body, true, false, 0},
      {"kinematic trigger, kinematic trigger", BodyMotion::kinematic, BodyMotion::kinematic, true, true, 0},
      {"dynamic solid, static solid", BodyMotion::dynamic, BodyMotion::static_body, false, false, 1},
      {"kinematic solid, kinematic solid", BodyMotion::kinematic, BodyMotion::kinematic, false, false, 0},
      {"kinematic solid, static solid", BodyMotion::kinematic, BodyMotion::static_body, false, false, 0},
  };
  // Mass is given only for dynamic motion, so the static rows really are static. Gravity is off
  // per body because the world below keeps its default gravity.
  auto make = [](BodyMotion motion, bool trigger, glm::vec3 at) {
    BodyDef def = box_body(at, {1, 1, 1}, motion == BodyMotion::dynamic ? 1.0f : 0.0f, trigger);
    def.kinematic = motion == BodyMotion::kinematic;
    def.gravity = false;
    return def;
  };
  for (const Case& c : cases) {
    PhysicsWorld world;
    world.create_body(make(c.a, c.a_trigger, {0, 0, 0}));
    // Boxes of half extent 1 with centres 0.5 apart overlap deeply, so a missing event can only
    // come from the pairing rules.
    world.create_body(make(c.b, c.b_trigger, {0.5f, 0, 0}));
    world.step(kStep);
    // Only the count is compared: the single event is an enter for a trigger row and a contact for
    // the solid one.
    EXPECT_EQ(world.take_events().size(), static_cast<std::size_t>(c.expected_events)) << c.name;
  }
}

// Collision filters keep apart what the rules of motion would pair: layers either side ignores, static bodies
// a body ignores, and parts of one owner.
TEST(PhysicsWorld, CollisionFiltersKeepApartWhatTheyIgnore) {
  struct Case {
    const char* name;
    CollisionFilter trigger, solid;
    BodyMotion solid_motion;
    int expected_events;
  };
  // Takes a layer number but a mask of ignored layers: on(1, 1u << 2) sits on layer 1 and ignores
  // layer 2. An owner of 0 means no owner, since rows where both sides have 0 still expect an
  // event.
  auto on = [](int layer, std::uint32_t ignored = 0, bool ignores_static = false, std::uint64_t owner = 0) {
    CollisionFilter f;
    f.layer_bit = 1u << layer;
    f.ignored_layers = ignored;
    f.ignores_static = ignores_static;
    f.owner = owner;
    return f;
  };
  // Refusals are paired with rows that differ in one respect and do meet, so a filter that rejects
  // everything would fail too. Ignoring on either side is enough to part the two, hence the rows
  // in both directions.
  const Case cases[] = {
      {"default filters meet", {}, {}, BodyMotion::kinematic, 1},
      {"trigger ignores the solid's layer", on(1, 1u << 2), on(2), BodyMotion::kinematic, 0},
      {"solid ignores the trigger's layer", on(1), on(2, 1u << 1), BodyMotion::dynamic, 0},
      {"trigger ignores another layer", on(1, 1u << 3), on(2), BodyMotion::kinematic, 1},
      {"trigger ignoring static bodies meets a kinematic one", on(0, 0, true), on(0), BodyMotion::kinematic, 1},
      {"trigger ignoring static bodies misses a static one", on(0, 0, true), on(0), BodyMotion::static_body, 0},
      {"same owner", on(0, 0, false, 7), on(0, 0, false, 7), BodyMotion::dynamic, 0},
      {"different owners", on(0, 0, false, 7), on(0, 0, false, 8), BodyMotion::dynamic, 1},
  };
  for (const Case& c : cases) {
    PhysicsWorld world({0, 0, 0});
    BodyDef trigger = box_body({0, 0, 0}, {1, 1, 1}, 0.0f, true);
    // Being kinematic, the trigger would also pair with a static solid, so the row that misses one
    // tests the filter and not the motion rule.
    trigger.kinematic = true;
    trigger.filter = c.trigger;
    BodyDef solid = box_body({0.5f, 0, 0}, {1, 1, 1}, c.solid_motion == BodyMotion::dynamic ? 1.0f : 0.0f);
    solid.kinematic = c.solid_motion == BodyMotion::kinematic;
    solid.filter = c.solid;
    world.create_body(trigger);
    world.create_body(solid);
    world.step(kStep);
    EXPECT_EQ(world.take_events().size(), static_cast<std::size_t>(c.expected_events)) << c.name;
  }
}

TEST(PhysicsWorld, ChangingAFilterEndsAndStartsPairsAtTheNextStep) {
  PhysicsWorld world({0, 0, 0});
  BodyDef trigger = box_body({0, 0, 0}, {1, 1, 1}, 0.0f, true);
  trigger.kinematic = true;
  BodyId sensor = world.create_body(trigger).value();
  world.create_body(box_body({0.5f, 0, 0}, {1, 1, 1}, 1.0f));
  world.step(kStep);
  // Drains the enter, so that the next batch can hold only what the filter change causes.
  ASSERT_EQ(world.take_events().size(), 1u);
  CollisionFilter apart;
  apart.ignored_layers = 1u;  // the solid is on layer 0
  world.set_filter(sensor, apart);
  EXPECT_EQ(world.filter(sensor), apart);
  // The bodies have not moved and still overlap; the exit comes from the filter alone.
  world.step(kStep);
  auto events = world.take_events();
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events[0].kind, PhysicsEventKind::trigger_exit);
  // Default filters let the two meet again, which must count as a new pair and not as a continued
  // one.
  world.set_filter(sensor, CollisionFilter{});
  world.step(kStep);
  events = world.take_events();
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events[0].kind, PhysicsEventKind::trigger_enter);
  // One live pair: the one that ended must not linger beside the new one.
  EXPECT_EQ(world.stats().trigger_pairs, 1u);
}

TEST(PhysicsWorld, QueriesSeeABodyMovedSinceTheLastStep) {
  PhysicsWorld world({0, 0, 0});
  BodyDef def = box_body({0, 0, 0}, {1, 1, 1});
  def.kinematic = true;
  BodyId body = world.create_body(def).value();
  // This step lets the world settle on the old place, so the queries below would go wrong if they
  // relied on what it last saw.
  world.step(kStep);
  world.set_pose(body, {10, 0, 0}, glm::quat(1, 0, 0, 0));
  // Both halves matter: the old place must be empty and the new one filled, all without another
  // step.
  EXPECT_FALSE(world.raycast({0, 5, 0}, {0, -1, 0}, 10.0f)) << "nothing left where it was";
  auto hit = world.raycast({10, 5, 0}, {0, -1, 0}, 10.0f);
  ASSERT_TRUE(hit);
  EXPECT_EQ(hit->body, body);
  EXPECT_EQ(world.overlap_sphere({10, 0, 0}, 0.5f).size(), 1u);
  EXPECT_TRUE(world.overlap_sphere({0, 0, 0}, 0.5f).empty());
  // Moved twice before any step, with a query looking elsewhere in between: the next query must not go by
  // the box the first one saw.
  world.set_pose(body, {20, 0, 0}, glm::quat(1, 0, 0, 0));
  EXPECT_FALSE(world.raycast({-10, 5, 0}, {0, -1, 0}, 10.0f));
  world.set_pose(body, {-10, 0, 0}, glm::quat(1, 0, 0, 0));
  hit = world.raycast({-10, 5, 0}, {0, -1, 0}, 10.0f);
  ASSERT_TRUE(hit);
  EXPECT_EQ(hit->body, body);
}

// A crowd moved between two steps, queried many times in small boxes (as a camera's rays do): every query
// finds each body where it stands now and none where it stood, whatever was moved, disabled or asked before
// it. One body is 40 m long, so its box reaches far from where it starts.
TEST(PhysicsWorld, QueriesBetweenStepsSeeEveryBodyOfAMovedCrowd) {
  PhysicsWorld world({0, 0, 0});
  std::vector<BodyId> crowd;
  std::vector<glm::vec3> at;
  for (int i = 0; i < 80; ++i) {
    // The starting places run along z from 0 to 237, 3 m apart, while the new ones lie from 500 to
    // 658, so no body can end up where another one stood. Index 7 gets a half length of 20.
    BodyDef def = box_body({0.0f, 0.0f, 3.0f * static_cast<float>(i)}, {i == 7 ? 20.0f : 0.3f, 1, 0.3f});
    def.kinematic = true;
    // Kept in step with the list of targets, so index i means the same body in both. For i = 9 the
    // target x is (333 % 150) * 2 - 150 + 0 = -84, at z = 518. Neighbours are 2 m apart in z with
    // half depths of 0.3, so a ray down on one target cannot hit another body.
    crowd.push_back(world.create_body(def).value());
    // Scattered over 300 m of x, some sharing a slab, one far off at each end.
    at.push_back(
        {static_cast<float>((i * 37) % 150) * 2.0f - 150.0f + (i % 3) * 0.7f, 0.0f, 500.0f + 2.0f * i});
  }
  // Two far outliers stretch the crowd's extent greatly, so a lookup that divides space by the
  // overall range gets very uneven parts.
  at[0].x = -4000.0f;
  at[1].x = 9000.0f;
  world.step(kStep);
  for (std::size_t i = 0; i < crowd.size(); ++i) world.set_pose(crowd[i], at[i], glm::quat(1, 0, 0, 0));
  // Casts straight down from 5 m above the point, and returns a default id, which tests as false,
  // when nothing is hit.
  auto found = [&](glm::vec3 p) {
    auto hit = world.raycast(p + glm::vec3(0, 5, 0), {0, -1, 0}, 10.0f);
    return hit ? hit->body : BodyId{};
  };
  for (std::size_t i = 0; i < crowd.size(); ++i) {
    EXPECT_FALSE(found({0.0f, 0.0f, 3.0f * static_cast<float>(i)})) << "body " << i << " where it stood";
    EXPECT_EQ(found(at[i]), crowd[i]) << "body " << i;
  }
  // The long body seen at its far end, and through a sensor query too.
  EXPECT_EQ(found(at[7] + glm::vec3(19.5f, 0, 0)), crowd[7]);
  engine::PhysicsQuery with_sensors;
  with_sensors.include_sensors = true;
  EXPECT_EQ(world.overlap_sphere(at[9], 0.1f, with_sensors).size(), 1u);
  // Moved again, disabled, enabled, between queries that do not look there.
  world.set_pose(crowd[3], {60.5f, 0, 700}, glm::quat(1, 0, 0, 0));
  // A query far from the moved body comes first on purpose; it must not leave behind a state that
  // hides the move from the next two.
  EXPECT_FALSE(found({-500, 0, 0}));
  EXPECT_EQ(found({60.5f, 0, 700}), crowd[3]);
  EXPECT_FALSE(found(at[3]));
  // Disabling has to take the body out of queries at once, and enabling has to bring it back at
  // the same pose, again with no step between.
  world.set_enabled(crowd[4], false);
  EXPECT_FALSE(found(at[4]));
  world.set_enabled(crowd[4], true);
  EXPECT_EQ(found(at[4]), crowd[4]);
  world.step(kStep);
  // Starts past the bodies handled singly above; body 3, for one, no longer stands at its listed
  // target.
  for (std::size_t i = 5; i < crowd.size(); ++i)
    EXPECT_EQ(found(at[i]), crowd[i]) << "body " << i << " after a step";
}

TEST(PhysicsWorld, StaticBodyThatIsMovedBecomesKinematicAndStartsSensing) {
  PhysicsWorld world;
  BodyId trigger = world.create_body(box_body({0, 0, 0}, {1, 1, 1}, 0.0f, true)).value();
  BodyId wall = world.create_body(box_body({10, 0, 0}, {1, 1, 1})).value();
  // The wall is still static and 10 m away here, so this step should give no event. Events are not
  // drained until later, so one produced here would break the count of 1 below.
  world.step(kStep);
  // Needed for the pair to form at all: a static trigger does not sense a static solid, but does
  // sense a kinematic one.
  world.set_kinematic(wall, true);
  world.set_pose(wall, {0.5f, 0, 0}, glm::quat(1, 0, 0, 0));
  world.step(kStep);
  auto events = world.take_events();
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events[0].kind, PhysicsEventKind::trigger_enter);
  EXPECT_EQ(events[0].body_a, trigger);
}

TEST(PhysicsWorld, EventsNameTheShapeOfACompoundBodyThatOverlaps) {
  PhysicsWorld world({0, 0, 0});
  BodyDef def;
  def.mass = 1.0f;
  def.gravity = false;
  CollisionShapeDef left = CollisionShapeDef::box({0.5f, 0.5f, 0.5f});
  left.offset = {-3, 0, 0};
  // The tags are how an event tells which shape of a compound took part.
  left.user_data = 11;
  CollisionShapeDef right = CollisionShapeDef::box({0.5f, 0.5f, 0.5f});
  right.offset = {3, 0, 0};
  right.user_data = 22;
  def.shapes = {left, right};
  BodyId body = world.create_body(def).value();
  // The sensor is a compound too: attribution must hold on both sides.
  BodyDef sensor = box_body({0, 0, 0}, {1, 1, 1}, 0.0f, true);
  // Puts the sensor's first shape 20 m away in z, so the overlap is between the second shape of
  // each body. Code that always reported the first child would give 98 and 11 instead of 99 and
  // 22.
  sensor.shapes[0].offset = {0, 0, 20};
  sensor.shapes[0].user_data = 98;
  CollisionShapeDef near = CollisionShapeDef::box({1, 1, 1});
  near.offset = {3, 0, 0};
  near.user_data = 99;
  sensor.shapes.push_back(near);
  world.create_body(sensor);
  world.step(kStep);
  auto events = world.take_events();
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events[0].user_a, 99u);
  EXPECT_EQ(events[0].user_b, 22u) << "only the right-hand shape is inside";

  // Removing the left shape moves the right one into its child slot; attribution must follow.
  world.remove_shape(world.shapes(body).at(0));
  world.step(kStep);
  events = world.take_events();
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events[0].kind, PhysicsEventKind::trigger_stay);
  EXPECT_EQ(events[0].user_b, 22u);

  // Removing the shape inside exits its pair at once.
  world.remove_shape(world.shapes(body).at(0));
  events = world.take_events();
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events[0].kind, PhysicsEventKind::trigger_exit);
  EXPECT_EQ(events[0].user_b, 22u);
  // The body outlives its last shape and can still be asked for its now empty list.
  EXPECT_TRUE(world.shapes(body).empty());
}

TEST(PhysicsWorld, RaycastFindsTheNearestSolidShapeAndSkipsTriggersUnlessAsked) {
  PhysicsWorld world;
  BodyDef near_def = box_body({0, 0, 5}, {1, 1, 1}, 0.0f, true);
  near_def.shapes[0].user_data = 1;
  BodyId sensor = world.create_body(near_def).value();
  BodyDef compound;
  CollisionShapeDef a = CollisionShapeDef::box({1, 1, 1});
  a.offset = {-5, 0, 0};
  a.user_data = 2;
  CollisionShapeDef b = CollisionShapeDef::sphere(1.0f);
  b.user_data = 3;
  compound.shapes = {a, b};
  compound.position = {0, 0, 10};
  BodyId wall = world.create_body(compound).value();

  // The direction has length 2 on purpose. Distance is measured in metres and not in multiples of
  // the direction: the sphere's near side is at 10 - 1 = 9, where an unnormalised ray would report
  // 4.5. The ray also passes through the sensor at z = 5, which is skipped by default.
  auto hit = world.raycast({0, 0, 0}, {0, 0, 2}, 100.0f);
  ASSERT_TRUE(hit);
  EXPECT_EQ(hit->body, wall);
  EXPECT_EQ(hit->user_data, 3u) << "the sphere child, not the box beside it";
  EXPECT_NEAR(hit->distance, 9.0f, 1e-3f);
  EXPECT_NEAR(hit->normal.z, -1.0f, 1e-3f);

  // The sensor's near face is at 5 - 1 = 4, in front of the wall, so it becomes the nearest hit
  // once included.
  auto with_triggers = world.raycast({0, 0, 0}, {0, 0, 1}, 100.0f, {.include_sensors = true, .ignore = {}});
  ASSERT_TRUE(with_triggers);
  EXPECT_EQ(with_triggers->body, sensor);
  EXPECT_NEAR(with_triggers->distance, 4.0f, 1e-3f);

  EXPECT_FALSE(world.raycast({0, 0, 0}, {0, 0, 1}, 8.0f)) << "out of reach";
  // Ignoring works on the whole body, so with the wall left out and sensors skipped nothing
  // remains on the ray.
  EXPECT_FALSE(world.raycast({0, 0, 0}, {0, 0, 1}, 100.0f, {.include_sensors = false, .ignore = wall}));
  EXPECT_FALSE(world.raycast({0, 0, 0}, {0, 0, 0}, 100.0f)) << "no direction, no hit";

  // The query sphere reaches z = 9.5 and the box begins at z = 9, so they overlap; the compound's
  // sphere child is about 5 m away. The result lists shapes, not bodies, so exactly one entry
  // comes back.
  auto overlapping = world.overlap_sphere({-5, 0, 8.5f}, 1.0f);
  ASSERT_EQ(overlapping.size(), 1u);
  EXPECT_EQ(world.user_data(overlapping[0]), 2u);
  EXPECT_EQ(world.overlap_sphere({0, 0, 5}, 0.5f, {.include_sensors = true, .ignore = {}}).size(), 1u);
  EXPECT_TRUE(world.overlap_sphere({0, 0, 5}, 0.5f).empty());
}

TEST(PhysicsWorld, BodiesRestOnAStaticTriangleMesh) {
  PhysicsWorld world;
  // Two triangles form a 20 by 20 square at y = 0. The index order turns both faces upward: for 0,
  // 2, 1 the cross product of the edges points along +y.
  CollisionShapeDef floor =
      CollisionShapeDef::mesh({{-10, 0, -10}, {10, 0, -10}, {10, 0, 10}, {-10, 0, 10}}, {0, 2, 1, 0, 3, 2});
  BodyDef def;
  def.shapes = {floor};
  ASSERT_TRUE(world.create_body(def));
  BodyId box = world.create_body(box_body({0, 2, 0}, {0.5f, 0.5f, 0.5f}, 1.0f)).value();
  // Two seconds, for a fall of 1.5 m from the box's underside to the floor and time to come to
  // rest.
  for (int i = 0; i < 100; ++i) world.step(kStep);
  EXPECT_NEAR(world.pose(box).position.y, 0.5f, 0.03f);
  // Aimed at x = z = 3, clear of the box resting around the origin, so the hit is on the mesh
  // itself.
  auto hit = world.raycast({3, 5, 3}, {0, -1, 0}, 10.0f);
  ASSERT_TRUE(hit);
  EXPECT_NEAR(hit->point.y, 0.0f, 1e-3f);
}

TEST(PhysicsWorld, BadDefinitionsAreRefusedWithAReasonAndLeaveNothingBehind) {
  struct Case {
    const char* name;
    BodyDef def;
    const char* reason;
    const char* place;  // the shape at fault, when one is
  };
  // Index 2 needs a third vertex, but only 0 and 1 exist.
  BodyDef out_of_range;
  out_of_range.shapes = {CollisionShapeDef::mesh({{0, 0, 0}, {1, 0, 0}}, {0, 1, 2})};
  BodyDef ragged;
  ragged.shapes = {CollisionShapeDef::mesh({{0, 0, 0}, {1, 0, 0}, {0, 0, 1}}, {0, 1})};
  // Each shape is valid alone; the combination is refused. The fault lies with the body and not
  // with one shape, so its expected place is empty, as for the NaN position.
  BodyDef mesh_and_box;
  mesh_and_box.shapes = {CollisionShapeDef::mesh({{0, 0, 0}, {1, 0, 0}, {0, 0, 1}}, {0, 1, 2}),
                         CollisionShapeDef::box({1, 1, 1})};
  BodyDef not_finite = box_body({0, NAN, 0}, {1, 1, 1});
  BodyDef bad_axis;
  bad_axis.shapes = {CollisionShapeDef::capsule(0.5f, 2.0f, 7)};
  const Case cases[] = {
      {"index past the vertices", out_of_range, "past the 2 vertices", "shape 0"},
      {"indices not in threes", ragged, "three indices per triangle", "shape 0"},
      {"mesh beside a box", mesh_and_box, "only shape", ""},
      {"NaN position", not_finite, "finite", ""},
      {"capsule axis", bad_axis, "axis 7", "shape 0"},
  };
  for (const Case& c : cases) {
    PhysicsWorld world;
    // Creation reports failure through its result, so the test can read the reason and the place
    // from it.
    const auto created = world.create_body(c.def);
    ASSERT_FALSE(created) << c.name;
    const std::string error = created.error().text();
    EXPECT_NE(created.error().message.find(c.reason), std::string::npos) << c.name << ": " << error;
    EXPECT_EQ(created.error().place, c.place) << c.name << ": " << error;
    // A refused definition must not leave a half-built body counted in the world.
    EXPECT_EQ(world.body_count(), 0u) << c.name;
  }
  PhysicsWorld world;
  BodyDef dynamic_mesh;
  dynamic_mesh.shapes = {CollisionShapeDef::mesh({{0, 0, 0}, {1, 0, 0}, {0, 0, 1}}, {0, 1, 2})};
  // A mass of 5 would normally make the body dynamic; with a mesh shape it comes out kinematic
  // instead of being refused.
  dynamic_mesh.mass = 5.0f;
  EXPECT_EQ(world.motion(world.create_body(dynamic_mesh).value()), BodyMotion::kinematic)
      << "a mesh never falls";
}

}  // namespace

// A body whose only shape sits off its origin: the shape is found where the body's pose puts it, the pose
// and velocity read back are the body's own, for every kind of motion and across a change of motion.
TEST(PhysicsWorld, OneShapeOffTheOriginSitsWhereTheBodyPutsIt) {
  struct Case {
    const char* why;
    float mass;
    bool kinematic;
    bool turn_dynamic;  // released to dynamic motion before the checks
  };
  // The third row is dynamic from the start and the fourth only after release. Both must agree, so
  // changing the motion may not lose or double the shape's offset.
  const Case cases[] = {
      {"static", 0.0f, false, false},
      {"kinematic", 1.0f, true, false},
      {"dynamic", 1.0f, false, false},
      {"kinematic released to dynamic", 1.0f, true, true},
  };
  const glm::vec3 offset{1, 0, 0};
  const glm::quat turn = glm::angleAxis(0.5f, glm::vec3(0, 1, 0));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    PhysicsWorld world({0, 0, 0});
    BodyDef def = box_body({0, 0, 0}, {0.25f, 0.25f, 0.25f}, c.mass);
    def.shapes[0].offset = offset;
    def.shapes[0].user_data = 7;
    def.kinematic = c.kinematic;
    def.position = {2, 3, 4};
    def.rotation = turn;
    BodyId body = world.create_body(def).value();
    if (c.turn_dynamic) world.set_kinematic(body, false);
    EXPECT_NEAR(glm::distance(world.pose(body).position, def.position), 0.0f, 1e-5f);
    // The absolute value is needed because a quaternion and its negative describe the same
    // rotation.
    EXPECT_NEAR(std::abs(glm::dot(world.pose(body).rotation, turn)), 1.0f, 1e-5f);

    // The offset turns with the body before the position is added. Here that gives about (2.88, 3,
    // 3.52), while a sum without the turn would give (3, 3, 4).
    const glm::vec3 shape_at = def.position + turn * offset;
    auto hit = world.raycast(shape_at + glm::vec3(0, 5, 0), {0, -1, 0}, 10.0f);
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->user_data, 7u);
    // The ray starts 5 above the box's centre and meets its top 0.25 above that centre: 5 - 0.25 =
    // 4.75.
    EXPECT_NEAR(hit->distance, 4.75f, 1e-3f);
    EXPECT_NEAR(hit->normal.y, 1.0f, 1e-4f);
    // The box's centre is 1 m from the body's origin and its half extent is 0.25, so a ray through
    // the origin passes it by.
    EXPECT_FALSE(world.raycast(def.position + glm::vec3(0, 5, 0), {0, -1, 0}, 10.0f)) << "nothing at the origin";

    // Moved to a new pose: read back as set, the shape goes along.
    const glm::vec3 to{-1, 0, 2};
    const glm::quat turned = glm::angleAxis(0.52f, glm::vec3(0, 1, 0));
    world.set_pose(body, to, turned);
    EXPECT_NEAR(glm::distance(world.pose(body).position, to), 0.0f, 1e-5f);
    // Cast before any step, so the shape must already be at the new pose.
    EXPECT_TRUE(world.raycast(to + turned * offset + glm::vec3(0, 5, 0), {0, -1, 0}, 10.0f));
    if (c.kinematic && !c.turn_dynamic) {
      // Moved and turned a little in one step: the velocity is that of the body's origin, not of the shape.
      world.step(kStep);
      // Works out to (-3, -3, -2) / 0.02 = (-150, -150, -100). The extra turn of 0.02 rad moves
      // the shape, 1 m off the origin, by another 1 m/s or so, which the tolerance of 0.05 is
      // tight enough to catch.
      const glm::vec3 expected = (to - def.position) / static_cast<float>(kStep);
      EXPECT_NEAR(glm::distance(world.velocity(body), expected), 0.0f, 0.05f);
    }
  }
}
