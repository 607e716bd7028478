#include <gtest/gtest.h>

#include "tests/support/recorder_world.h"

namespace {

using engine::SceneObject;
using test::journal;
using test::Recorder;

// Works only in its physics step; its frame hooks are the empty ones of the base class. Named apart from the
// sequence tests' Stepper: this ABI may take two classes of one name in unnamed namespaces of different files
// for one type, and so one class slot.
struct PhysicsOnlyStepper : engine::Component {
  MALLCART_COMPONENT(PhysicsOnlyStepper)
 public:
  void on_physics_step() override { journal().add("stepper", "physics"); }
};

// Switches its target on in its frame hook.
struct Switcher : engine::Component {
  MALLCART_COMPONENT(Switcher)
 public:
  engine::Component* target = nullptr;
  void on_frame() override {
    if (target) target->set_enabled(true);
  }
};

// Does its work in a frame hook it inherits: a class between it and Component declares the hook.
struct FrameWorker : engine::Component {
  void on_frame() override { journal().add("worker", "frame"); }
};
struct InheritedFrameWorker : FrameWorker {
  MALLCART_COMPONENT(InheritedFrameWorker)
};

// The hooks a class leaves to the base are read from its declarations when it is compiled.
using engine::detail::ClassHooks;
constexpr unsigned kBit(engine::detail::FrameHook h) { return 1u << h; }
static_assert(ClassHooks<PhysicsOnlyStepper>::kEmpty ==
              (kBit(engine::detail::kHookFrame) | kBit(engine::detail::kHookAfterFrame)));
static_assert(ClassHooks<InheritedFrameWorker>::kEmpty ==
              (kBit(engine::detail::kHookPhysicsStep) | kBit(engine::detail::kHookAfterFrame)));

class FramePass : public test::RecorderWorld {};

TEST_F(FramePass, FirstFramesRunInCreationOrderWhateverTheOrderOfActivation) {
  std::vector<SceneObject*> objects;
  for (const char* label : {"a", "b", "c"}) {
    SceneObject& o = world.create_object(label);
    o.set_active(false);
    add(o, label);
    objects.push_back(&o);
  }
  for (auto it = objects.rbegin(); it != objects.rend(); ++it) (*it)->set_active(true);
  objects[1]->set_active(false);
  objects[1]->set_active(true);  // enabled twice before its first frame: still one first frame
  take();
  world.tick(0.02);
  std::vector<std::string> firsts;
  for (auto& line : take())
    if (line.ends_with("first_frame")) firsts.push_back(line);
  EXPECT_EQ(firsts, (std::vector<std::string>{"a.first_frame", "b.first_frame", "c.first_frame"}));
}

TEST_F(FramePass, AComponentSwitchedOnEarlierInThePassGetsItsFrameThatFrame) {
  SceneObject& o = world.create_object("o");
  auto& switcher = o.add_component<Switcher>();
  Recorder& r = add(o, "r");
  r.record_steps = false;
  world.tick(0.02);  // both have had their first frame
  r.set_enabled(false);
  switcher.target = &r;
  take();
  world.tick(0.02);
  EXPECT_EQ(take(), (std::vector<std::string>{"r.enable", "r.frame", "r.after_frame"}));

  Recorder& late = add(o, "late");
  late.record_steps = false;
  late.set_enabled(false);
  switcher.target = &late;
  take();
  world.tick(0.02);
  EXPECT_EQ(take(), (std::vector<std::string>{"late.enable", "r.frame", "r.after_frame"}))
      << "a component not started yet waits for its first frame";
  world.tick(0.02);
  EXPECT_EQ(take(), (std::vector<std::string>{"late.first_frame", "r.frame", "late.frame", "r.after_frame",
                                              "late.after_frame"}));
}

TEST_F(FramePass, ClassesWithoutFrameWorkKeepTheirOtherHooks) {
  SceneObject& o = world.create_object("o");
  auto& stepper = o.add_component<PhysicsOnlyStepper>();
  for (int i = 0; i < 3; ++i) world.tick(0.02);
  EXPECT_EQ(journal().count("stepper.physics"), 3);
  stepper.set_enabled(false);
  world.tick(0.02);
  stepper.set_enabled(true);
  world.tick(0.02);
  SceneObject& other = world.create_object("other");
  other.add_component<PhysicsOnlyStepper>();
  world.tick(0.02);
  EXPECT_EQ(journal().count("stepper.physics"), 3 + 1 + 2);
}

TEST_F(FramePass, AComponentGoneBeforeItsFirstFrameNeverStarts) {
  SceneObject& o = world.create_object("o");
  add(o, "gone");
  Recorder& stays = add(o, "stays");
  world.destroy(*o.find_component<Recorder>());
  world.tick(0.02);  // removed at the end of this frame, before the next first-frame pass
  SceneObject& p = world.create_object("p");
  add(p, "new");
  world.destroy(p);
  world.tick(0.02);
  EXPECT_EQ(journal().count("gone.first_frame"), 0);
  EXPECT_EQ(journal().count("new.first_frame"), 0);
  EXPECT_EQ(journal().count("stays.first_frame"), 1);
  EXPECT_TRUE(stays.alive());
}

TEST_F(FramePass, AClassRunsTheHooksItInheritsAndNotTheOnesItLeavesToTheBase) {
  SceneObject& o = world.create_object("o");
  o.add_component<InheritedFrameWorker>();
  o.add_component<PhysicsOnlyStepper>();
  take();
  world.tick(0.02);  // first frames
  world.tick(0.02);
  EXPECT_EQ(take(),
            (std::vector<std::string>{"stepper.physics", "worker.frame", "stepper.physics", "worker.frame"}));
}

}  // namespace
