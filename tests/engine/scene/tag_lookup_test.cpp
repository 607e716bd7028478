/*
 * Checks which objects World::find_tagged returns and in what order. A small tree with two
 * branches and a persistent root is changed in one way per case, and the answers are compared by
 * name, once for active objects and once with inactive ones included. Each case builds its own
 * scene, so no change carries over to the next.
 */
#include <gtest/gtest.h>

#include <functional>

#include "engine/scene/world.h"

namespace {

using engine::SceneObject;
using engine::World;

std::vector<std::string> names(const std::vector<SceneObject*>& objects) {
  std::vector<std::string> out;
  for (auto* o : objects) out.push_back(o->name());
  return out;
}

// Tagged in an order unlike the scene order, so an answer in tagging order shows up as wrong.
struct TaggedScene {
  // Has to stay the first member: the references below are initialised from it in declaration
  // order, and the constructor body tags the objects once the whole tree exists.
  World world;
  SceneObject& keep = world.create_object("keep");
  SceneObject& a = world.create_object("a");
  SceneObject& a1 = a.add_child("a1");
  SceneObject& a2 = a.add_child("a2");
  SceneObject& b = world.create_object("b");
  SceneObject& b1 = b.add_child("b1");
  TaggedScene() {
    // Persistent objects are answered after the scene's own, so keep comes last in the expected
    // lists although it was created first.
    world.make_persistent(keep);
    for (SceneObject* o : {&b1, &keep, &a2, &a, &b}) o->set_tag("Car");
    a1.set_tag("Door");
  }
};

TEST(TagLookup, AnswersInSceneOrderAndFollowsRetaggingActivationAndDestroys) {
  struct Case {
    const char* what;
    std::function<void(TaggedScene&)> change;
    std::vector<std::string> cars, cars_with_inactive;
  };
  const std::vector<Case> cases = {
      {"as built", [](TaggedScene&) {}, {"a", "a2", "b", "b1", "keep"}, {"a", "a2", "b", "b1", "keep"}},
      {"retagged", [](TaggedScene& s) { s.a2.set_tag("Door"); s.a1.set_tag("Car"); },
       {"a", "a1", "b", "b1", "keep"}, {"a", "a1", "b", "b1", "keep"}},
      {"untagged", [](TaggedScene& s) { s.b.set_tag("Untagged"); }, {"a", "a2", "b1", "keep"}, {"a", "a2", "b1", "keep"}},
      {"parent inactive", [](TaggedScene& s) { s.b.set_active(false); }, {"a", "a2", "keep"},
       {"a", "a2", "b", "b1", "keep"}},
      {"destroyed this frame", [](TaggedScene& s) { s.world.destroy(s.a); }, {"b", "b1", "keep"}, {"b", "b1", "keep"}},
      {"destroyed and removed", [](TaggedScene& s) { s.world.destroy(s.a); s.world.tick(0.02); },
       {"b", "b1", "keep"}, {"b", "b1", "keep"}},
      {"moved under another parent", [](TaggedScene& s) { s.a2.set_parent(&s.b); }, {"a", "b", "b1", "a2", "keep"},
       {"a", "b", "b1", "a2", "keep"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TaggedScene s;
    c.change(s);
    // Without the second argument, objects that are inactive through a parent are left out too:
    // with b switched off, b1 is missing here and present in the next lookup.
    EXPECT_EQ(names(s.world.find_tagged("Car")), c.cars);
    EXPECT_EQ(names(s.world.find_tagged("Car", true)), c.cars_with_inactive);
  }
}

TEST(TagLookup, UntaggedAndUnknownTags) {
  TaggedScene s;
  EXPECT_TRUE(s.world.find_tagged("Untagged").empty()) << "every object of the scene has a tag";
  EXPECT_TRUE(s.world.find_tagged("Nobody").empty());
  SceneObject& loose = s.world.create_object("loose");
  // A new object answers to "Untagged" without any set_tag call.
  EXPECT_EQ(names(s.world.find_tagged("Untagged")), (std::vector<std::string>{"loose"}));
  // This tag was looked up above while nobody bore it; that empty answer must not stick.
  loose.set_tag("Nobody");
  EXPECT_EQ(names(s.world.find_tagged("Nobody")), (std::vector<std::string>{"loose"}));
}

}  // namespace
