// Walks over the hierarchy and the frame passes stay sound while the hooks they call move objects or swap the
// scene.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "engine/scene/scene_file.h"
#include "tests/support/recorder.h"

namespace {

using engine::SceneObject;
using engine::World;
using test::journal;

// Moves its own object out from under its parent in the hook named by `when`.
class Leaver : public engine::Component {
  MALLCART_COMPONENT(Leaver)
 public:
  std::string when = "create";
  SceneObject* to = nullptr;  // the new parent; nullptr: a root
  void on_create() override { leave("create"); }
  void on_enable() override { leave("enable"); }
  void on_disable() override { leave("disable"); }

 private:
  void leave(const char* hook) {
    if (when == hook) object().set_parent(to);
  }
};

// Replaces the scene from inside on_frame.
class Swapper : public engine::Component {
  MALLCART_COMPONENT(Swapper)
 public:
  const engine::SceneData* next = nullptr;
  void on_frame() override {
    if (next) world().load_scene_now(*std::exchange(next, nullptr), "Next", -1);
  }
};

struct HierarchyTraversal : ::testing::Test {
  HierarchyTraversal() {
    test::register_test_components();
    auto& r = engine::ComponentRegistry::global();
    if (!r.find("Leaver")) r.add<Leaver>("Leaver");
    if (!r.find("Swapper")) r.add<Swapper>("Swapper");
    journal().clear();
  }
  // parent > [leaver, sibling]; the sibling records its hooks as "sibling".
  SceneObject& family(bool active, const std::string& when, SceneObject* to = nullptr) {
    SceneObject& parent = world.create_object("parent");
    parent.set_active(active);
    SceneObject& leaver = parent.add_child("leaver");
    leaver.set_active(false);  // so that its hooks wait for `when` and `to` to be set
    auto& l = leaver.add_component<Leaver>();
    l.when = when;
    l.to = to;
    leaver.set_active(true);
    test::Recorder::next_label = "sibling";
    parent.add_child("sibling").add_component<test::Recorder>();
    return parent;
  }
  World world;
};

TEST_F(HierarchyTraversal, AChildThatLeavesWhileItStartsDoesNotMakeTheWalkSkipItsSibling) {
  for (const char* when : {"create", "enable"}) {
    SCOPED_TRACE(when);
    journal().clear();
    SceneObject& parent = family(false, when);
    parent.set_active(true);
    EXPECT_EQ(journal().count("sibling.create"), 1);
    EXPECT_EQ(journal().count("sibling.enable"), 1);
    world.tick(0.02);
    EXPECT_EQ(journal().count("sibling.first_frame"), 1);
    EXPECT_EQ(journal().count("sibling.frame"), 1);
    EXPECT_NE(world.find("leaver"), nullptr) << "the leaver is a root now";
    world.destroy(parent);
    world.destroy(*world.find("leaver"));
    world.tick(0.02);
  }
}

TEST_F(HierarchyTraversal, AChildThatLeavesWhileItStopsDoesNotKeepItsSiblingRunning) {
  SceneObject& parent = family(true, "disable");
  world.tick(0.02);
  ASSERT_EQ(journal().count("sibling.frame"), 1);
  parent.set_active(false);
  EXPECT_EQ(journal().count("sibling.disable"), 1);
  world.tick(0.02);
  EXPECT_EQ(journal().count("sibling.frame"), 1) << "an inactive object's behaviour ran";
  SceneObject* leaver = world.find("leaver");
  ASSERT_NE(leaver, nullptr);
  EXPECT_TRUE(leaver->active_in_tree()) << "it left for an active place, so it goes on";
}

TEST_F(HierarchyTraversal, AChildMovedIntoAnInactiveObjectWhileItsParentStopsIsStopped) {
  SceneObject& shelf = world.create_object("shelf");
  shelf.set_active(false);
  SceneObject& parent = family(true, "disable", &shelf);
  test::Recorder::next_label = "leaver";
  parent.find_child("leaver")->add_component<test::Recorder>();
  world.tick(0.02);
  parent.set_active(false);
  world.tick(0.02);
  EXPECT_EQ(journal().count("leaver.disable"), 1);
  EXPECT_EQ(journal().count("leaver.frame"), 1);
  EXPECT_EQ(journal().count("sibling.disable"), 1);
}

// Swapping the scene frees every object of the old one; asked for during on_frame it waits for the end of
// the frame, so the rest of the pass still runs on live objects (AddressSanitizer catches the other way).
TEST_F(HierarchyTraversal, ASceneSwapAskedForDuringAFramePassHappensAtTheEndOfTheFrame) {
  engine::SceneData next;
  next.file = "next.json";
  next.name = "Next";
  next.objects = nlohmann::json::parse(R"([{"name": "Arrived", "components": [{"type": "Recorder", "label": "new"}]}])");
  SceneObject& first = world.create_object("first");
  Swapper& swapper = first.add_component<Swapper>();
  for (int i = 0; i < 5; ++i) {
    test::Recorder::next_label = "old" + std::to_string(i);
    world.create_object("old" + std::to_string(i)).add_component<test::Recorder>();
  }
  world.tick(0.02);  // first frames
  swapper.next = &next;
  journal().clear();
  world.tick(0.02);  // the swap is asked for
  for (int i = 0; i < 5; ++i) {
    EXPECT_EQ(journal().count("old" + std::to_string(i) + ".frame"), 1);
    EXPECT_EQ(journal().count("old" + std::to_string(i) + ".after_frame"), 1);
    EXPECT_EQ(journal().count("old" + std::to_string(i) + ".destroy"), 1);
  }
  EXPECT_EQ(world.scene_name(), "Next");
  EXPECT_NE(world.find("Arrived"), nullptr);
  EXPECT_EQ(world.find("first"), nullptr);
  EXPECT_EQ(journal().count("new.create"), 1);
  world.tick(0.02);
  EXPECT_EQ(journal().count("new.frame"), 1);
}

TEST_F(HierarchyTraversal, ASceneSwapAskedForOutsideAFrameHappensAtOnce) {
  engine::SceneData next;
  next.file = "next.json";
  next.objects = nlohmann::json::parse(R"([{"name": "Arrived"}])");
  world.create_object("first");
  world.load_scene_now(next, "Next", -1);
  EXPECT_EQ(world.scene_name(), "Next");
  EXPECT_EQ(world.find("first"), nullptr);
}

}  // namespace
