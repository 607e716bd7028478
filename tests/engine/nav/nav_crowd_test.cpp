/*
 * Drives NavCrowd directly, without a World, to check planning, avoidance, the lighter work far
 * from a focus, and the handling of agent ids. One mesh, a walled floor with an island beside it,
 * is built for the whole suite and shared, while each test gets a fresh crowd on it. A typical
 * test adds an agent, sets a destination, updates in steps of a sixtieth of a second and then
 * compares positions and distances. Some tests make crowds of their own to vary the capacity or
 * radius.
 */
#include <algorithm>
#include <cmath>

#include <gtest/gtest.h>
#include <glm/geometric.hpp>

#include "engine/nav/nav_crowd.h"
#include "nav_test_geometry.h"

namespace {

using engine::NavAgentId;
using engine::NavAgentParams;
using engine::NavCrowd;
using engine::NavPathStatus;

constexpr float kFrame = 1.0f / 60.0f;

float flat_distance(glm::vec3 a, glm::vec3 b) { return glm::length(glm::vec2(a.x - b.x, a.z - b.z)); }

class Crowd : public ::testing::Test {
 protected:
  // The suite takes the mesh over as a raw pointer and frees it in TearDownTestSuite. This must
  // run before any fixture is constructed, because crowd_ dereferences mesh_ in its initialiser;
  // the test framework guarantees that order, and destroys the last fixture before the mesh goes.
  static void SetUpTestSuite() { mesh_ = nav_test::build(nav_test::walled_floor_with_island()).release(); }
  static void TearDownTestSuite() {
    delete mesh_;
    mesh_ = nullptr;
  }
  void run(float seconds) {
    // Rounding keeps the frame count exact when the float division falls just short of a whole
    // number.
    for (int i = 0, n = static_cast<int>(std::lround(seconds / kFrame)); i < n; ++i) crowd_.update(kFrame);
  }
  NavAgentId agent(glm::vec3 at, NavAgentParams p = {}) {
    const NavAgentId id = crowd_.add_agent(at, p);
    // A failure here is recorded but does not end the test, which then goes on with an id that is
    // not valid.
    EXPECT_TRUE(id);
    return id;
  }
  static engine::NavMesh* mesh_;
  NavCrowd crowd_{*mesh_, 16};
};
engine::NavMesh* Crowd::mesh_ = nullptr;

TEST_F(Crowd, AgentWalksAroundTheWallWithShrinkingRemainingDistance) {
  const NavAgentId a = agent({-8, 0, 0});
  ASSERT_TRUE(crowd_.set_destination(a, {8, 0, 0}));
  // Before the crowd has planned, the distance is an estimate, finite and not zero.
  EXPECT_TRUE(crowd_.route_pending(a));
  EXPECT_EQ(crowd_.path_status(a), NavPathStatus::pending);
  // Until a path exists the distance is the straight line, from x = -8 to 8.
  EXPECT_NEAR(crowd_.remaining_distance(a), 16.0f, 0.1f);

  crowd_.update(kFrame);
  run(0.5f);
  EXPECT_FALSE(crowd_.route_pending(a));
  EXPECT_EQ(crowd_.path_status(a), NavPathStatus::complete);
  const float planned = crowd_.remaining_distance(a);
  EXPECT_GT(planned, 24.0f);  // the way around the wall, not the straight 16 m

  float last = planned;
  // The starting value only has to be larger than any distance seen, so that the first frame
  // beside the wall replaces it.
  float min_abs_x_near_wall = 100.0f;
  bool arrived = false;
  for (int frame = 0; frame < 60 * 20 && !arrived; ++frame) {
    crowd_.update(kFrame);
    const glm::vec3 p = crowd_.position(a);
    if (std::abs(p.z) < 10.0f) min_abs_x_near_wall = std::min(min_abs_x_near_wall, std::abs(p.x));
    const float left = crowd_.remaining_distance(a);
    // The 5 cm allowance is per frame and covers small corrections; a real detour or a lost path
    // would exceed it.
    ASSERT_LE(left, last + 0.05f) << "remaining distance grew at frame " << frame;
    last = left;
    arrived = flat_distance(p, {8, 0, 0}) < 0.2f;
  }
  EXPECT_TRUE(arrived) << "stuck at " << crowd_.position(a).x << "," << crowd_.position(a).z;
  EXPECT_LT(crowd_.remaining_distance(a), 0.2f);
  EXPECT_GE(min_abs_x_near_wall, 0.9f) << "walked through the wall";
  // The agent counts as arrived while it may still be moving, so it gets a second to come to rest
  // before its velocity is read.
  run(1.0f);
  EXPECT_LT(glm::length(crowd_.velocity(a)), 0.05f);
}

TEST_F(Crowd, AgentsWalkingAtEachOtherKeepApart) {
  struct Case {
    const char* name;
    glm::vec3 a_from, b_from;
    float radius_a, radius_b;
  };
  const Case cases[] = {
      // North and south of the wall's ends, where the floor is open from x = -15 to 15.
      {"head on", {-10, 0, 12}, {10, 0, 12}, 0.5f, 0.5f},
      {"slightly offset", {-10, 0, 12}, {10, 0, 12.2f}, 0.5f, 0.5f},
      {"different sizes", {-10, 0, -12}, {10, 0, -12}, 0.4f, 0.7f},
  };
  for (const Case& c : cases) {
    // A new crowd for each case keeps agents from earlier cases out of the way.
    NavCrowd crowd(*mesh_, 4, 1.0f);
    NavAgentParams pa;
    pa.radius = c.radius_a;
    NavAgentParams pb;
    pb.radius = c.radius_b;
    const NavAgentId a = crowd.add_agent(c.a_from, pa);
    const NavAgentId b = crowd.add_agent(c.b_from, pb);
    ASSERT_TRUE(a && b) << c.name;
    // The two swap places along the same line, so they must meet halfway unless one gives way.
    crowd.set_destination(a, c.b_from);
    crowd.set_destination(b, c.a_from);
    float closest = 100.0f;
    for (int frame = 0; frame < 60 * 15; ++frame) {
      crowd.update(kFrame);
      closest = std::min(closest, flat_distance(crowd.position(a), crowd.position(b)));
    }
    // For radii of 0.4 and 0.7 m the sum is 1.1 m, making this bound 0.99 m and the next 1.32 m.
    // If only the next one fails, the agents avoided overlapping but steered too late.
    EXPECT_GT(closest, 0.9f * (c.radius_a + c.radius_b)) << c.name;
    // Steering starts before they touch: merely pushing each other apart would pass at about 1.0x.
    EXPECT_GT(closest, 1.2f * (c.radius_a + c.radius_b)) << c.name;
    // Keeping apart is not enough: agents that merely stopped in front of each other would pass
    // the distance checks but not these two.
    EXPECT_LT(flat_distance(crowd.position(a), c.b_from), 0.5f) << c.name;
    EXPECT_LT(flat_distance(crowd.position(b), c.a_from), 0.5f) << c.name;
  }
}

// Far from the focus an agent walks with the light work; it still reaches its destination around the wall, and
// two far agents walking at each other are still kept from overlapping by separation and collision.
TEST_F(Crowd, AgentsFarFromTheFocusWalkWithLighterWorkAndStillArrive) {
  const NavAgentId a = agent({-8, 0, 0});
  const NavAgentId b = agent({-10, 0, 12});
  const NavAgentId c = agent({10, 0, 12});
  // The focus is 3 m from a, about 15.1 m from b and about 23.4 m from c, against a near distance
  // of 10 m.
  crowd_.set_focus(glm::vec3(-8, 0, -3), 10.0f);
  crowd_.update(kFrame);
  EXPECT_FALSE(crowd_.far(a)) << "3 m from the focus";
  EXPECT_TRUE(crowd_.far(b) && crowd_.far(c)) << "more than 15 m from the focus";

  ASSERT_TRUE(crowd_.set_destination(a, {8, 0, 0}));
  ASSERT_TRUE(crowd_.set_destination(b, {10, 0, 12}));
  ASSERT_TRUE(crowd_.set_destination(c, {-10, 0, 12}));
  float closest = 100.0f;
  bool a_was_far = false;
  for (int frame = 0; frame < 60 * 20; ++frame) {
    crowd_.update(kFrame);
    closest = std::min(closest, flat_distance(crowd_.position(b), crowd_.position(c)));
    // This remembers whether a was far at any moment. It ends about 16 m from the focus, so it
    // must change over on the way, in the middle of its route around the wall.
    a_was_far = a_was_far || crowd_.far(a);
  }
  EXPECT_TRUE(a_was_far) << "walking 16 m away from the focus makes it far";
  EXPECT_LT(flat_distance(crowd_.position(a), {8, 0, 0}), 0.3f);
  EXPECT_LT(flat_distance(crowd_.position(b), {10, 0, 12}), 0.5f);
  EXPECT_LT(flat_distance(crowd_.position(c), {-10, 0, 12}), 0.5f);
  // The bound is looser than for agents near the focus, which have to stay 1.2 times their summed
  // radii apart.
  EXPECT_GT(closest, 0.8f) << "far agents do not walk through each other (radius 0.5 each)";

  // The slack: a far agent is near again only back within the near distance, and a near one far only past it
  // by the slack.
  crowd_.set_focus(glm::vec3(8, 0, 0) + glm::vec3(0, 0, 12.0f), 10.0f);  // a is 12 m away
  crowd_.update(kFrame);
  EXPECT_TRUE(crowd_.far(a)) << "12 m: not yet back within 10 m";
  crowd_.set_focus(glm::vec3(8, 0, 9.0f), 10.0f);
  crowd_.update(kFrame);
  EXPECT_FALSE(crowd_.far(a)) << "9 m";
  crowd_.set_focus(glm::vec3(8, 0, 14.0f), 10.0f);
  crowd_.update(kFrame);
  EXPECT_FALSE(crowd_.far(a)) << "14 m: within the slack";
  crowd_.set_focus(std::nullopt);
  crowd_.update(kFrame);
  EXPECT_FALSE(crowd_.far(b) || crowd_.far(c)) << "without a focus every agent gets the full work";
}

TEST_F(Crowd, UnreachableDestinationIsReportedAtOnceAndTheAgentStopsAtTheEdge) {
  const NavAgentId a = agent({-8, 0, 0});
  ASSERT_TRUE(crowd_.set_destination(a, {45, 0, 0}));
  // No update has run yet: the crowd knows at the time of the call that the island cannot be
  // reached.
  EXPECT_EQ(crowd_.path_status(a), NavPathStatus::partial);
  run(15.0f);
  EXPECT_EQ(crowd_.path_status(a), NavPathStatus::partial);
  EXPECT_FALSE(crowd_.route_pending(a));
  const glm::vec3 p = crowd_.position(a);
  EXPECT_GT(p.x, 13.0f);  // at the near floor's east edge, the closest it can get
  // The distance is measured to the end of the partial path. Measured to the island point it would
  // still be about 30 m.
  EXPECT_LT(crowd_.remaining_distance(a), 0.5f);
}

TEST_F(Crowd, DestinationOffTheMeshIsRefusedAndTheOldOneKept) {
  const NavAgentId a = agent({-8, 0, 0});
  ASSERT_TRUE(crowd_.set_destination(a, {-8, 0, 8}));
  // The point is far outside the mesh. The refusal must leave the earlier destination as it was,
  // which the next two checks confirm.
  EXPECT_FALSE(crowd_.set_destination(a, {200, 0, 0}));
  ASSERT_TRUE(crowd_.destination(a));
  EXPECT_NEAR(crowd_.destination(a)->z, 8.0f, 0.01f);
  EXPECT_FALSE(crowd_.add_agent({200, 0, 0}, {}));
}

TEST_F(Crowd, StoppedAgentStandsAndWalksOnWhenReleased) {
  const NavAgentId a = agent({-8, 0, -12});
  crowd_.set_destination(a, {8, 0, -12});
  run(1.0f);
  crowd_.set_stopped(a, true);
  const glm::vec3 held = crowd_.position(a);
  // This makes sure the agent was really walking; one that had never started would pass the
  // standing checks below.
  EXPECT_GT(flat_distance(held, {-8, 0, -12}), 1.0f);
  run(3.0f);
  // Stopping keeps the path, unlike disabling, so the release further down needs no new
  // destination.
  EXPECT_LT(flat_distance(crowd_.position(a), held), 1e-4f);
  EXPECT_EQ(glm::length(crowd_.velocity(a)), 0.0f);
  EXPECT_EQ(crowd_.path_status(a), NavPathStatus::complete);  // the path is kept

  crowd_.set_stopped(a, false);
  run(8.0f);
  EXPECT_LT(flat_distance(crowd_.position(a), {8, 0, -12}), 0.2f);
}

TEST_F(Crowd, DisabledAgentStandsForgetsItsWayAndComesBackInPlace) {
  const NavAgentId a = agent({-8, 0, -12});
  crowd_.set_destination(a, {8, 0, -12});
  run(1.0f);
  ASSERT_TRUE(crowd_.set_enabled(a, false));
  const glm::vec3 held = crowd_.position(a);
  run(3.0f);
  // While disabled the position must be exactly equal. After enabling, the checks allow a
  // millimetre, since the agent is put back on the mesh.
  EXPECT_EQ(crowd_.position(a), held);
  EXPECT_EQ(crowd_.velocity(a), glm::vec3(0));
  EXPECT_EQ(crowd_.path_status(a), NavPathStatus::none);
  // A disabled agent takes no destination; the same call succeeds once it is enabled again.
  EXPECT_FALSE(crowd_.set_destination(a, {8, 0, -12}));

  ASSERT_TRUE(crowd_.set_enabled(a, true));
  EXPECT_LT(flat_distance(crowd_.position(a), held), 1e-3f);
  run(1.0f);
  EXPECT_LT(flat_distance(crowd_.position(a), held), 1e-3f);  // no destination any more
  ASSERT_TRUE(crowd_.set_destination(a, {8, 0, -12}));
  run(8.0f);
  EXPECT_LT(flat_distance(crowd_.position(a), {8, 0, -12}), 0.2f);
}

TEST_F(Crowd, ZeroTimeStepMovesNothing) {
  const NavAgentId a = agent({-8, 0, -12});
  crowd_.set_destination(a, {8, 0, -12});
  run(0.5f);
  const glm::vec3 at = crowd_.position(a);
  // A paused game may keep updating with a step of zero, so thirty of them must add up to no
  // movement at all.
  for (int i = 0; i < 30; ++i) crowd_.update(0.0f);
  EXPECT_EQ(crowd_.position(a), at);
}

TEST_F(Crowd, StoppingDistanceHaltsShortOfTheDestination) {
  NavAgentParams p;
  p.stop_distance = 2.0f;
  const NavAgentId a = agent({-10, 0, -12}, p);
  crowd_.set_destination(a, {10, 0, -12});
  run(10.0f);
  // The remaining distance runs to the destination itself, not to the stopping point, so an agent
  // at rest still reads about 2 m.
  EXPECT_NEAR(crowd_.remaining_distance(a), 2.0f, 0.3f);
  EXPECT_LT(glm::length(crowd_.velocity(a)), 0.05f);
}

TEST_F(Crowd, SettingTheSameOrANearbyDestinationEveryFrameKeepsThePath) {
  const NavAgentId a = agent({-8, 0, 0});
  glm::vec3 target{8, 0, 0};
  bool arrived = false;
  for (int frame = 0; frame < 60 * 20 && !arrived; ++frame) {
    // The drift is 0.12 m per second, at most 2.4 m over the twenty seconds. If each call threw
    // the path away, the agent would keep waiting for a new one and not get around the wall in
    // time.
    target.z += 0.002f;  // a slowly drifting point, as a patrol point on a moving object would be
    ASSERT_TRUE(crowd_.set_destination(a, target));
    crowd_.update(kFrame);
    arrived = flat_distance(crowd_.position(a), target) < 0.3f;
  }
  EXPECT_TRUE(arrived);
}

TEST_F(Crowd, RemovedAgentIdStaysInvalidWhenItsSlotIsReused) {
  const NavAgentId a = agent({-8, 0, 0});
  crowd_.remove_agent(a);
  EXPECT_FALSE(crowd_.contains(a));
  const NavAgentId b = agent({-6, 0, 0});
  // The slot number comes back, so it cannot identify an agent by itself: the old id must stay
  // unknown although it names the same slot as the new one.
  EXPECT_EQ(b.slot, a.slot);
  EXPECT_FALSE(crowd_.contains(a));
  EXPECT_TRUE(crowd_.contains(b));
  EXPECT_FALSE(crowd_.set_destination(a, {8, 0, 0}));
  // The refused call and the reused slot leave one agent, not two or none.
  EXPECT_EQ(crowd_.agent_count(), 1);
}

TEST_F(Crowd, WarpMovesAtOnceAndKeepsTheDestination) {
  const NavAgentId a = agent({-8, 0, 0});
  crowd_.set_destination(a, {8, 0, -12});
  run(0.5f);
  ASSERT_TRUE(crowd_.place_at(a, {5, 0, -12}));
  EXPECT_LT(flat_distance(crowd_.position(a), {5, 0, -12}), 1e-3f);
  EXPECT_EQ(glm::length(crowd_.velocity(a)), 0.0f);
  // Three seconds are enough for the 3 m left from the new spot, and no destination is set again,
  // so arriving shows that the old one was kept.
  run(3.0f);
  EXPECT_LT(flat_distance(crowd_.position(a), {8, 0, -12}), 0.2f);
  EXPECT_FALSE(crowd_.place_at(a, {200, 0, 0}));
}

TEST_F(Crowd, FullCrowdRefusesMoreAgents) {
  NavCrowd small(*mesh_, 2);
  EXPECT_TRUE(small.add_agent({-8, 0, 0}, {}));
  EXPECT_TRUE(small.add_agent({-6, 0, 0}, {}));
  // The third agent would stand on good ground, so only the capacity of 2 can be the reason for
  // refusing it.
  EXPECT_FALSE(small.add_agent({-4, 0, 0}, {}));
  EXPECT_EQ(small.agent_count(), 2);
}

}  // namespace

namespace {

// Bad set-up values are reported to the caller in every build, not only by a debug assertion; the crowd that
// could not be set up holds nothing and its calls do nothing.
TEST_F(Crowd, ACrowdThatCannotBeSetUpSaysWhyAndStaysEmpty) {
  struct Case {
    const char* what;
    int capacity;
    float radius;
  };
  // The last case needs its own check in the crowd: a value that is not a number compares false
  // with everything, so a test such as "radius <= 0" would let it through.
  for (const Case& c : {Case{"no room", 0, 1.0f}, Case{"negative room", -3, 1.0f}, Case{"no radius", 8, 0.0f},
                        Case{"radius not a number", 8, std::nanf("")}}) {
    SCOPED_TRACE(c.what);
    NavCrowd crowd(*mesh_, c.capacity, c.radius);
    EXPECT_FALSE(crowd.ok());
    EXPECT_NE(crowd.error().find("crowd"), std::string::npos) << crowd.error();
    // These calls run on the failed crowd on purpose: adding gives an id that tests false, and
    // using that id or updating must have no effect.
    const NavAgentId id = crowd.add_agent({-10, 0, 12}, {});
    EXPECT_FALSE(id);
    EXPECT_FALSE(crowd.set_destination(id, {10, 0, 12}));
    crowd.update(kFrame);
    EXPECT_EQ(crowd.agent_count(), 0);
    const auto refused = NavCrowd::create(*mesh_, c.capacity, c.radius);
    ASSERT_FALSE(refused);
    // The constructor and create have to report the same reason, whichever way the caller sets up
    // a crowd.
    EXPECT_EQ(refused.error().message, crowd.error());
  }
  // A valid set-up through create shows that the refusals above come from the values and not from
  // create itself.
  auto good = NavCrowd::create(*mesh_, 4, 1.0f);
  ASSERT_TRUE(good) << good.error().text();
  EXPECT_TRUE((*good)->ok());
}

}  // namespace
