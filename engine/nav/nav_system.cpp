#include "engine/nav/nav_system.h"

#include <algorithm>

#include "engine/nav/nav_agent.h"
#include "engine/nav/nav_area.h"
#include "engine/nav/nav_mesh_box.h"
#include "engine/nav/nav_mesh_builder.h"
#include "engine/scene/world.h"

namespace engine {

NavSystem::NavSystem() = default;

NavSystem::~NavSystem() {
  for (NavAgent* a : agents_) a->attach_to_crowd(nullptr, {});
}

NavSystem& NavSystem::install(World& world) {
  NavSystem& system = world.add_system(std::make_unique<NavSystem>());
  world.set_service<NavSystem>(&system);
  return system;
}

void NavSystem::frame_begin(World& world) {
  if (dirty_) rebuild(world);
}

void NavSystem::scene_loaded(World& world) { rebuild(world); }

void NavSystem::scene_unloading(World&) {
  drop_mesh();
  dirty_ = true;
}

void NavSystem::frame_update(World&, double dt) {
  if (!crowd_) return;
  for (NavAgent* a : agents_) a->push_to_crowd();
  crowd_->set_focus(focus_, near_distance_);
  crowd_->update(static_cast<float>(dt));
  for (NavAgent* a : agents_) a->pull_from_crowd(static_cast<float>(dt));
}

void NavSystem::set_focus(std::optional<glm::vec3> focus, float near_distance) {
  focus_ = focus;
  near_distance_ = near_distance;
}

void NavSystem::drop_mesh() {
  for (NavAgent* a : agents_) a->attach_to_crowd(nullptr, {});
  crowd_.reset();
  mesh_.reset();
  report_ = {};
}

void NavSystem::rebuild(World& world) {
  dirty_ = false;
  drop_mesh();
  NavGeometry geometry;
  const NavArea* surface = nullptr;
  for (const Component* c : world.components()) {
    if (!c->active_and_enabled()) continue;
    if (c->type_name() == NavMeshBox::kTypeName) {
      static_cast<const NavMeshBox*>(c)->add_to(geometry);
    } else if (!surface && c->type_name() == NavArea::kTypeName) {
      surface = static_cast<const NavArea*>(c);
    }
  }
  if (geometry.empty()) return;  // a scene without walkable ground (menus): nothing to build, nothing to say

  NavBuildOptions options;
  options.cache_dir = cache_dir_;
  NavBuildResult result = NavMeshBuilder::build(geometry, surface ? surface->settings() : NavMeshSettings{}, options);
  report_.milliseconds = result.milliseconds;
  report_.from_cache = result.from_cache;
  if (!result.note.empty()) world.log("navmesh: " + result.note);
  if (!result.mesh) {
    report_.error = result.error;
    world.log("navmesh" + (surface ? " of " + surface->object().path() : std::string()) + ": " + result.error);
    return;
  }
  report_.built = true;
  report_.polygons = result.mesh->polygon_count();
  mesh_ = std::move(result.mesh);
  crowd_ = std::make_unique<NavCrowd>(*mesh_, kCrowdCapacity);
  for (NavAgent* a : agents_) place(*a);
}

void NavSystem::place(NavAgent& agent) {
  const NavAgentId id = crowd_->add_agent(agent.object().position(), agent.params());
  if (!id) {
    agent.world().log(
        "NavAgent " + agent.object().path() +
        (crowd_->agent_count() >= crowd_->capacity() ? ": too many agents" : ": not close to the navmesh"));
  }
  agent.attach_to_crowd(crowd_.get(), id);
}

void NavSystem::agent_enabled(NavAgent& agent) {
  if (std::find(agents_.begin(), agents_.end(), &agent) != agents_.end()) return;
  agents_.push_back(&agent);
  if (crowd_) place(agent);
}

void NavSystem::agent_disabled(NavAgent& agent) {
  std::erase(agents_, &agent);
  if (crowd_ && agent.crowd_id()) crowd_->remove_agent(agent.crowd_id());
  agent.attach_to_crowd(nullptr, {});
}

}  // namespace engine
