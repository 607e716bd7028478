#include <gtest/gtest.h>

#include "engine/scene/component.h"
#include "engine/scene/components_of.h"
#include "engine/scene/world.h"

namespace {

using engine::Component;
using engine::SceneObject;
using engine::World;

// A small family: a base with two concrete kinds, an unrelated kind, and one that is also a Listener through a
// second base (its Listener part sits at another address than its Component part).
struct Shape : Component {
  MALLCART_COMPONENT(Shape)
};
struct Box : Shape {
  MALLCART_COMPONENT(Box)
};
struct Ball : Shape {
  MALLCART_COMPONENT(Ball)
};
struct Lamp : Component {
  MALLCART_COMPONENT(Lamp)
};
struct Listener {
  virtual ~Listener() = default;
  int heard = 0;
};
struct Speaker : Component, Listener {
  MALLCART_COMPONENT(Speaker)
};

// Asking again must give the same answers as the first time, whichever class was asked about first.
TEST(ComponentLookup, FindsBasesAndConcreteClassesOnEveryObjectAndEveryRepeat) {
  World world;
  SceneObject& a = world.create_object("a");
  Box& box = a.add_component<Box>();
  Lamp& lamp = a.add_component<Lamp>();
  SceneObject& b = world.create_object("b");
  Ball& ball = b.add_component<Ball>();
  Speaker& speaker = b.add_component<Speaker>();
  SceneObject& c = world.create_object("c");
  Box& box2 = c.add_component<Box>();

  for (int repeat = 0; repeat < 2; ++repeat) {
    SCOPED_TRACE(repeat);
    EXPECT_EQ(a.find_component<Shape>(), &box);
    EXPECT_EQ(a.find_component<Box>(), &box);
    EXPECT_EQ(a.find_component<Ball>(), nullptr);
    EXPECT_EQ(a.find_component<Lamp>(), &lamp);
    EXPECT_EQ(a.find_component<Listener>(), nullptr);
    EXPECT_EQ(b.find_component<Shape>(), &ball);
    EXPECT_EQ(b.find_component<Box>(), nullptr);
    EXPECT_EQ(b.find_component<Listener>(), static_cast<Listener*>(&speaker));
    EXPECT_EQ(b.find_component<Speaker>(), &speaker);
    EXPECT_EQ(c.find_component<Box>(), &box2);
    EXPECT_EQ(c.find_components<Shape>(), (std::vector<Shape*>{&box2}));
    EXPECT_EQ(engine::component_cast<Shape>(static_cast<Component&>(ball)), &ball);
    EXPECT_EQ(engine::component_cast<Lamp>(static_cast<const Component&>(ball)), nullptr);
  }
}

TEST(ComponentLookup, ADestroyedComponentIsNoLongerFound) {
  World world;
  SceneObject& o = world.create_object("o");
  Box& first = o.add_component<Box>();
  Ball& second = o.add_component<Ball>();
  ASSERT_EQ(o.find_component<Shape>(), &first);
  world.destroy(first);
  EXPECT_EQ(o.find_component<Shape>(), &second) << "the same frame, before the removal";
  world.tick(0.02);
  EXPECT_EQ(o.find_components<Shape>(), (std::vector<Shape*>{&second}));
}

TEST(ComponentLookup, ComponentsOfAClassGatherItsSubclassesAndForgetTheDestroyed) {
  World world;
  SceneObject& a = world.create_object("a");
  Box& box = a.add_component<Box>();
  a.add_component<Lamp>();
  Ball& ball = a.add_component<Ball>();
  SceneObject& b = world.create_object("b");
  Box& box2 = b.add_component<Box>();
  EXPECT_EQ(engine::components_of<Shape>(world), (std::vector<Shape*>{&box, &box2, &ball}))
      << "grouped by class, each group in creation order";
  EXPECT_EQ(engine::components_of<Ball>(world), (std::vector<Ball*>{&ball}));
  EXPECT_TRUE(engine::components_of<Speaker>(world).empty());
  world.destroy(box);
  EXPECT_EQ(engine::components_of<Shape>(world), (std::vector<Shape*>{&box2, &ball})) << "gone at once";
  world.destroy(b);
  world.tick(0.02);
  EXPECT_EQ(engine::components_of<Shape>(world), (std::vector<Shape*>{&ball}));
  Box& box3 = a.add_component<Box>();
  EXPECT_EQ(engine::components_of<Box>(world), (std::vector<Box*>{&box3}));
}

// Which class groups hold a class is kept between asks; a class met for the first time after an ask, a group
// that emptied and fills again, and another World with other classes must all show at the next ask.
TEST(ComponentLookup, ComponentsOfSeesClassesThatArriveAfterItWasAsked) {
  World world;
  SceneObject& a = world.create_object("a");
  Box& box = a.add_component<Box>();
  EXPECT_EQ(engine::components_of<Shape>(world), (std::vector<Shape*>{&box}));
  EXPECT_TRUE(engine::components_of<Listener>(world).empty());
  Ball& ball = a.add_component<Ball>();
  Speaker& speaker = a.add_component<Speaker>();
  EXPECT_EQ(engine::components_of<Shape>(world), (std::vector<Shape*>{&box, &ball})) << "the first Ball";
  EXPECT_EQ(engine::components_of<Listener>(world), (std::vector<Listener*>{&speaker}))
      << "the first Speaker";
  world.destroy(ball);
  world.tick(0.02);
  EXPECT_EQ(engine::components_of<Shape>(world), (std::vector<Shape*>{&box})) << "the Ball group empty";
  Ball& again = world.create_object("b").add_component<Ball>();
  EXPECT_EQ(engine::components_of<Shape>(world), (std::vector<Shape*>{&box, &again})) << "and filled again";

  World other;
  EXPECT_TRUE(engine::components_of<Shape>(other).empty()) << "nothing of the first World";
  Ball& own = other.create_object("c").add_component<Ball>();
  EXPECT_EQ(engine::components_of<Shape>(other), (std::vector<Shape*>{&own}));
  EXPECT_EQ(engine::components_of<Shape>(world), (std::vector<Shape*>{&box, &again}));
}

}  // namespace
