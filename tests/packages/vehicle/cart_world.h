#pragma once
// A headless world with physics, a 200 m floor and one cart on it, stepped at 60 frames a second.
#include <glm/glm.hpp>

#include "engine/behaviour/registry.h"
#include "engine/physics/collision_shape.h"
#include "engine/physics/physics_components.h"
#include "engine/physics/rigid_body.h"
#include "engine/scene/world.h"
#include "engine/setup/world_builder.h"
#include "packages/vehicle/vehicle_controller.h"

namespace test {

struct CartWorld {
  static constexpr double kFrame = 1.0 / 60.0;

  engine::World world;
  engine::SceneObject* cart = nullptr;
  engine::RigidBody* body = nullptr;
  pkg::VehicleController* controller = nullptr;

  CartWorld() {
    auto& registry = engine::ComponentRegistry::global();
    if (!registry.find("RigidBody")) engine::register_physics_components(registry);
    engine::WorldBuilder().physics().install(world);

    engine::SceneObject& floor = world.create_object("Floor");
    floor.set_position({0, -0.5f, 0});
    floor.add_component<engine::BoxShape>().size = {200, 1, 200};

    // The cart's origin sits between its wheels on the floor; the body box rises 1 m above it.
    cart = &world.create_object("Cart");
    cart->set_tag("VehiclePlayer");
    body = &cart->add_component<engine::RigidBody>();
    body->edit_def().mass = 400.0f;
    body->edit_def().frozen.rotation = {true, false, true};
    auto& box = cart->add_component<engine::BoxShape>();
    box.size = {1.4f, 1.0f, 2.4f};
    box.center = {0, 0.5f, 0};
    controller = &cart->add_component<pkg::VehicleController>();
    run(0.2);  // the body is built and settles on the floor
  }

  void run(double seconds) {
    for (int frames = static_cast<int>(seconds / kFrame + 0.5); frames > 0; --frames) world.tick(kFrame);
  }
  glm::vec3 position() const { return cart->position(); }
  // Heading in the ground plane, degrees clockwise from +Z seen from above (+X is 90).
  float heading() const {
    glm::vec3 f = cart->forward();
    return glm::degrees(std::atan2(f.x, f.z));
  }
};

}  // namespace test
