#include "engine/behaviour/component_class.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "engine/behaviour/registry.h"
#include "engine/scene/component.h"
#include "engine/scene/components_of.h"
#include "engine/scene/world.h"

namespace {

using engine::Component;
using engine::SceneObject;
using engine::World;

// Classes of this file only, so no other test of the process has met them first.
struct Vehicle : Component {
  MALLCART_COMPONENT(Vehicle)
};
struct Truck : Vehicle {
  MALLCART_COMPONENT(Truck)
};
struct Scooter : Vehicle {
  MALLCART_COMPONENT(Scooter)
};
struct Stray : Vehicle {  // never registered
  MALLCART_COMPONENT(Stray)
};

std::vector<std::string> kinds_of_vehicles(const World& world) {
  std::vector<std::string> out;
  for (const Vehicle* v : engine::components_of<Vehicle>(world)) out.emplace_back(v->type_name());
  return out;
}

// The World groups its components by class slot and components_of hands out a base's subclasses in slot
// order. Slots given as classes were first attached anywhere in the process made that order depend on which
// World had run before: a World that met scooters first made every later World list its scooters before its
// trucks.
TEST(ComponentClassSlots, FollowTheOrderOfRegistrationWhateverAnEarlierWorldAttachedFirst) {
  engine::ComponentRegistry registry;
  registry.add<Truck>("Truck");
  registry.add<Scooter>("Scooter");
  {
    World earlier;
    earlier.create_object("scooter").add_component<Scooter>();
    earlier.create_object("truck").add_component<Truck>();
  }
  World world;
  world.create_object("scooter").add_component<Scooter>();
  world.create_object("truck").add_component<Truck>();
  EXPECT_EQ(kinds_of_vehicles(world), (std::vector<std::string>{"Truck", "Scooter"}));
}

// Frozen with the global registry, the table no longer changes (and is read without a lock): a class nobody
// registered gets no slot, and its components are still found, by find_component and by components_of, after
// those of the registered classes. Runs in a child process, as freezing lasts for the rest of the process.
TEST(ComponentClassSlotsDeathTest, CloseWithTheGlobalRegistryAndClassesLeftWithoutOneAreStillFound) {
  EXPECT_EXIT(
      {
        engine::ComponentRegistry::global().add<Truck>("Truck");
        engine::ComponentRegistry::global().freeze();
        World world;
        SceneObject& a = world.create_object("a");
        Stray& stray = a.add_component<Stray>();
        Truck& truck = world.create_object("b").add_component<Truck>();
        const std::vector<Vehicle*> all = engine::components_of<Vehicle>(world);
        const bool ok = engine::detail::component_class_slots_closed() &&
                        stray.class_slot() == engine::detail::kNoClassSlot &&
                        truck.class_slot() != engine::detail::kNoClassSlot &&
                        a.find_component<Vehicle>() == &stray && a.find_component<Stray>() == &stray &&
                        all == (std::vector<Vehicle*>{&truck, &stray});
        if (!ok)
          std::fprintf(stderr, "slots: stray %u truck %u, %zu found\n", stray.class_slot(),
                       truck.class_slot(), all.size());
        std::exit(ok ? 0 : 1);
      },
      ::testing::ExitedWithCode(0), "");
}

}  // namespace
