#pragma once
// A 30 m navmesh floor with one walker on it: a NavAgent with an AgentMover on a three-point open path
// (an L round the floor's corner), and optionally an Animator with the civilian controller and the
// MovementAnimator beside it.
#include <string>

#include "engine/anim/animator.h"
#include "engine/nav/nav_agent.h"
#include "engine/nav/nav_mesh_box.h"
#include "engine/nav/nav_system.h"
#include "engine/setup/world_builder.h"
#include "packages/waypoint/agent_mover.h"
#include "packages/waypoint/movement_animator.h"
#include "waypoint_world.h"

namespace waypoint_test {

struct WalkerWorld {
  static engine::WorldSettings settings() {
    engine::WorldSettings s;
    s.asset_root = std::string(MALLCART_SOURCE_DIR) + "/assets";
    return s;
  }

  engine::World world{settings()};
  pkg::WaypointPath* path = nullptr;
  engine::NavAgent* agent = nullptr;
  pkg::AgentMover* mover = nullptr;
  engine::Animator* animator = nullptr;
  pkg::MovementAnimator* driver = nullptr;

  explicit WalkerWorld(bool animated = false) {
    engine::WorldBuilder().navigation().install(world);
    engine::SceneObject& floor = world.create_object("Floor");
    floor.add_component<engine::NavMeshBox>().size = {30, 0, 30};
    path = &lay_path(world, "Path", {{-8, 0, -8}, {8, 0, -8}, {8, 0, 8}});

    engine::SceneObject& walker = world.create_object("Walker");
    walker.set_position({-10, 0, -10});
    walker.set_active(false);  // the Animator loads its controller when it comes to life
    if (animated) {
      animator = &walker.add_component<engine::Animator>();
      animator->graph = "anim/civilian.json";
    }
    agent = &walker.add_component<engine::NavAgent>();
    agent->speed = 1.0f;  // the mover's move_speed replaces it
    mover = &walker.add_component<pkg::AgentMover>();
    mover->path = engine::Ref<pkg::WaypointPath>(path);
    mover->move_speed = 3.0f;
    mover->loop = false;
    if (animated) driver = &walker.add_component<pkg::MovementAnimator>();
    walker.set_active(true);
  }

  glm::vec3 at() const { return agent->object().position(); }
  glm::vec3 point(std::size_t i) const { return path->point(i); }
  // Steps until the mover has reached `count` points; false if that takes longer than `limit` seconds.
  bool walk_until_reached(int count, double limit = 30.0) {
    for (long i = 0, n = std::lround(limit / kFrame); i < n && mover->points_reached() < count; ++i)
      world.tick(kFrame);
    return mover->points_reached() >= count;
  }
};

}  // namespace waypoint_test
