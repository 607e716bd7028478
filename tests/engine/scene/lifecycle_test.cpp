/*
 * Checks when component hooks, physics steps and delayed calls run, and how transforms follow
 * their parents, by ticking a World by hand. Recorder components write each hook as "label.hook"
 * into a journal, and take() hands over the lines gathered since it was last called, so a
 * comparison covers only the steps just before it. Order matters throughout: create and enable run
 * inside the call that adds a component to an active object, while the frame hooks wait for a
 * tick.
 */
#include <gtest/gtest.h>

#include "tests/support/recorder_world.h"

namespace {

using engine::Clock;
using engine::Ref;
using engine::SceneObject;
using engine::World;
using test::journal;
using test::Recorder;

class Lifecycle : public test::RecorderWorld {};

TEST_F(Lifecycle, HooksRunInFrameOrderAndFirstFrameWaitsForTheNextFrame) {
  SceneObject& o = world.create_object("o");
  add(o, "a");
  EXPECT_EQ(take(), (std::vector<std::string>{"a.create", "a.enable"}));
  world.tick(0.02);
  EXPECT_EQ(take(), (std::vector<std::string>{"a.first_frame", "a.physics", "a.frame", "a.after_frame"}));
  world.tick(0.02);
  EXPECT_EQ(take(), (std::vector<std::string>{"a.physics", "a.frame", "a.after_frame"}));
}

// The child counts as active only while it and its parent both are, so switching the parent
// reaches the child's component. The tick in between finds the object inactive and does not use up
// its first_frame, which therefore still comes first once the parent is back.
TEST_F(Lifecycle, InactiveObjectsAreCreatedOnFirstActivationAndEnabledOnEveryActivation) {
  SceneObject& parent = world.create_object("parent");
  SceneObject& child = parent.add_child("child");
  child.set_active(false);
  add(child, "c");
  EXPECT_TRUE(take().empty());
  child.set_active(true);
  EXPECT_EQ(take(), (std::vector<std::string>{"c.create", "c.enable"}));
  parent.set_active(false);
  EXPECT_EQ(take(), (std::vector<std::string>{"c.disable"}));
  world.tick(0.02);
  EXPECT_TRUE(take().empty()) << "no hook runs on an inactive object";
  parent.set_active(true);
  EXPECT_EQ(take(), (std::vector<std::string>{"c.enable"})) << "create runs only once";
  world.tick(0.02);
  EXPECT_EQ(take().front(), "c.first_frame");
}

TEST_F(Lifecycle, DisabledComponentIsCreatedButNotEnabledOrStarted) {
  SceneObject& o = world.create_object("o");
  auto& r = o.add_component<Recorder>();
  take();
  // The component was created and enabled as it was added, but has had no tick yet. Its
  // first_frame stays owed while it is disabled and runs in the first tick after it is enabled
  // again.
  r.set_enabled(false);
  EXPECT_EQ(take(), (std::vector<std::string>{"r.disable"}));
  world.tick(0.02);
  EXPECT_TRUE(take().empty());
  r.set_enabled(true);
  world.tick(0.02);
  EXPECT_EQ(take(), (std::vector<std::string>{"r.enable", "r.first_frame", "r.physics", "r.frame", "r.after_frame"}));
}

TEST_F(Lifecycle, PhysicsStepsFollowGameTime) {
  struct Case {
    double time_scale;
    double frame;
    int steps;
  };
  // The counts fit a step of 0.02 s: a frame of 0.05 holds two with 0.01 left over, and 0.04 at
  // half speed holds one. The frame of 1.0 gives 16 steps instead of 50 because its delta is cut
  // to kMaxFrameDelta first.
  for (Case c : {Case{1.0, 0.02, 1}, Case{1.0, 0.05, 2}, Case{0.0, 0.05, 0}, Case{0.5, 0.04, 1}, Case{1.0, 1.0, 16}}) {
    World w;
    SceneObject& o = w.create_object("o");
    o.add_component<Recorder>();
    w.tick(0.0);  // first frame, no step
    journal().clear();
    w.set_time_scale(c.time_scale);
    w.tick(c.frame);
    EXPECT_EQ(journal().count("r.physics"), c.steps) << "scale " << c.time_scale << " frame " << c.frame;
    if (c.frame > Clock::kMaxFrameDelta) {
      EXPECT_NEAR(w.clock().delta, Clock::kMaxFrameDelta, 1e-9);
    }
    // Real time ignores the time scale as well: the case with scale 0.0 and frame 0.05 still reads
    // 0.05.
    EXPECT_NEAR(w.clock().real_time, c.frame, 1e-9) << "real time is never capped";
  }
}

// Destroying the parent takes the child and its component along. The disable hook runs and both
// references go empty inside destroy(), while the destroy hook and the release of memory wait for
// the next tick.
TEST_F(Lifecycle, DestroyIsDeferredButRefsReadEmptyAtOnce) {
  SceneObject& o = world.create_object("o");
  SceneObject& child = o.add_child("child");
  Recorder& r = add(child, "c");
  Ref<Recorder> ref(&r);
  Ref<SceneObject> child_ref(&child);
  world.tick(0.02);
  take();
  world.destroy(o);
  EXPECT_FALSE(ref);
  EXPECT_FALSE(child_ref);
  EXPECT_EQ(take(), (std::vector<std::string>{"c.disable"}));
  EXPECT_EQ(world.roots().size(), 1u) << "memory stays until the end of the frame";
  world.tick(0.02);
  EXPECT_EQ(take(), (std::vector<std::string>{"c.destroy"})) << "a destroyed component gets no more frames";
  EXPECT_TRUE(world.roots().empty());
  EXPECT_TRUE(world.live_component_counts().empty());
}

TEST_F(Lifecycle, SingleInstanceIsClaimedAgainAfterTheHolderIsDestroyed) {
  static Ref<Recorder> instance;
  // The reference is static and so is kept when the test is repeated in one process; the reset
  // lets every run start unclaimed.
  instance.reset();
  SceneObject& first = world.create_object("first");
  Recorder& a = first.add_component<Recorder>();
  EXPECT_TRUE(a.claim_single_instance(instance));
  SceneObject& second = world.create_object("second");
  Recorder& b = second.add_component<Recorder>();
  EXPECT_FALSE(b.claim_single_instance(instance));
  EXPECT_TRUE(second.destroyed()) << "a duplicate removes its own object";
  world.destroy(first);
  SceneObject& third = world.create_object("third");
  Recorder& c = third.add_component<Recorder>();
  EXPECT_TRUE(c.claim_single_instance(instance)) << "a destroyed holder counts as empty at once";
  EXPECT_EQ(instance.get(), &c);
}

TEST_F(Lifecycle, DelayedCallsSurviveDeactivationButNotCancelOrDestroy) {
  SceneObject& o = world.create_object("o");
  Recorder& r = o.add_component<Recorder>();
  r.record_steps = false;
  r.call_later("Ping", 0.05);
  o.set_active(false);
  for (int i = 0; i < 5; ++i) world.tick(0.02);
  EXPECT_EQ(r.pings, 1) << "deactivation does not stop a delayed call";

  // The object is still inactive here, so repeating calls run without it being active too. Ten
  // ticks cover 0.2 s, about five calls 0.04 s apart; the bound is a lower one, so a call falling
  // just past a tick does no harm.
  r.call_repeating("Ping", 0.0, 0.04);
  for (int i = 0; i < 10; ++i) world.tick(0.02);
  EXPECT_GE(r.pings, 5);
  r.cancel_calls("Ping");
  int before = r.pings;
  for (int i = 0; i < 10; ++i) world.tick(0.02);
  EXPECT_EQ(r.pings, before);

  // At scale 0.0 this call stays pending, so when the scale returns to 1.0 only destroy() stands
  // between it and running: the five ticks after it cover 0.1 s, well past the 0.02 s delay.
  r.call_later("Ping", 0.02);
  world.set_time_scale(0.0);
  for (int i = 0; i < 10; ++i) world.tick(0.02);
  EXPECT_EQ(r.pings, before) << "delayed calls run on game time";
  world.set_time_scale(1.0);
  world.destroy(o);
  for (int i = 0; i < 5; ++i) world.tick(0.02);
  // Counted in the journal and not through r.pings, because the ticks after destroy() have freed
  // the component.
  EXPECT_EQ(journal().count("r.Ping"), before) << "destroy cancels pending calls";
}

TEST_F(Lifecycle, ObjectsAddedDuringAFrameStartInTheNextOne) {
  struct Spawner : engine::Component {
    std::string_view type_name() const override { return "Spawner"; }
    void on_frame() override {
      if (spawned) return;
      spawned = true;
      // Set before the component is added, since its create hook already runs inside add_component
      // and is recorded under this label.
      Recorder::next_label = "late";
      world().create_object("late").add_component<Recorder>();
    }
    bool spawned = false;
  };
  world.create_object("spawner").add_component<Spawner>();
  world.tick(0.02);
  EXPECT_EQ(take(), (std::vector<std::string>{"late.create", "late.enable"}));
  world.tick(0.02);
  EXPECT_EQ(take(), (std::vector<std::string>{"late.first_frame", "late.physics", "late.frame", "late.after_frame"}));
}

TEST_F(Lifecycle, TransformsComposeThroughParents) {
  SceneObject& parent = world.create_object("p");
  parent.set_position({10, 0, 0});
  parent.set_euler_angles({0, 90, 0});
  SceneObject& child = parent.add_child("c");
  child.set_local_position({0, 0, 1});
  // A turn of 90 degrees about Y carries local +Z onto world +X, so the child's (0, 0, 1) lands at
  // (10, 0, 0) + (1, 0, 0).
  EXPECT_NEAR(child.position().x, 11.0f, 1e-5);
  EXPECT_NEAR(child.position().z, 0.0f, 1e-5);
  child.set_position({0, 0, 0});
  EXPECT_NEAR(glm::length(child.position()), 0.0f, 1e-5);
  parent.look_at({10, 0, 10});
  EXPECT_NEAR(parent.forward().z, 1.0f, 1e-5);
  EXPECT_NEAR(parent.euler_angles().y, 0.0f, 1e-3);
  // The child was put at the world origin while the parent was turned by 90 degrees, which made
  // its local position (0, 0, -10). With the parent now facing +Z the child stands at (10, 0,
  // -10), and that is the place it must keep as a root.
  glm::vec3 before = child.position();
  child.set_parent(nullptr);
  EXPECT_NEAR(glm::distance(child.position(), before), 0.0f, 1e-5) << "reparenting keeps the world pose";
  EXPECT_EQ(world.roots().size(), 2u);
}

// A run freezes its registry once every class is in: a class registered later is a programmer's error that
// stops the process, naming the class, rather than one World reading a scene another could not.
TEST(ComponentRegistryDeathTest, AClassRegisteredAfterTheFreezeStopsTheProcessNamingIt) {
  // A registry of its own, because freezing the global one would make later registrations by other
  // tests in this process fatal.
  engine::ComponentRegistry registry;
  registry.add<test::Recorder>("Early");
  registry.freeze();
  EXPECT_NE(registry.find("Early"), nullptr);
  EXPECT_DEATH(registry.add<test::Recorder>("Late"), "\"Late\" registered after the registry was frozen");
}

}  // namespace
