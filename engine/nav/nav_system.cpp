/*
 * Gathers box geometry from the scene, builds a navmesh from it, runs a crowd on that mesh and
 * keeps the enabled agents attached to it. A scene load can start the build early in a job that
 * shares a Prepared with the system; rebuild() takes that result if it is finished and both hashes
 * match, and otherwise builds on the spot. Agents may register before a crowd exists and are
 * placed once there is one.
 */
#include "engine/nav/nav_system.h"

#include <algorithm>
#include <atomic>

#include "engine/nav/nav_agent.h"
#include "engine/nav/nav_area.h"
#include "engine/nav/nav_mesh_box.h"
#include "engine/nav/nav_mesh_builder.h"
#include "engine/scene/world.h"

namespace engine {

// Held by both the job and the system, so it lives until the last of them lets go. The hashes are
// set before the job starts; `result` may be read only once `done` is seen true.
struct NavSystem::Prepared {
  std::uint64_t geometry_hash = 0;
  std::uint64_t settings_hash = 0;
  NavBuildResult result;        // written by the job before `done`
  std::atomic<bool> done{false};
};

namespace {

// The walkable geometry and the first NavArea's settings, as rebuild() gathers them from live components.
struct Walkable {
  NavGeometry geometry;
  const NavArea* surface = nullptr;
  NavMeshSettings settings() const { return surface ? surface->settings : NavMeshSettings{}; }
};

// Objects built for a background load are not in the World yet: they count as active when their own flag
// and every parent's are set, as they will be once installed.
bool would_be_active(const SceneObject& object) {
  for (const SceneObject* o = &object; o; o = o->parent())
    if (!o->active_flag()) return false;
  return true;
}

// Visits parents before children, and an inactive object ends its whole branch. The first NavArea
// met supplies the settings; if rebuild() later finds another one first with different settings,
// the hashes differ and the mesh is built anew.
void gather_detached(const SceneObject& object, Walkable& out) {
  if (!would_be_active(object)) return;
  for (const auto& c : object.components()) {
    if (!c->enabled()) continue;
    if (c->type_name() == NavMeshBox::kTypeName)
      static_cast<const NavMeshBox*>(c.get())->add_to(out.geometry);
    else if (!out.surface && c->type_name() == NavArea::kTypeName)
      out.surface = static_cast<const NavArea*>(c.get());
  }
  for (std::size_t i = 0; i < object.child_count(); ++i) gather_detached(*object.child(i), out);
}

}  // namespace

NavSystem::NavSystem() = default;

NavSystem::~NavSystem() {
  for (NavAgent* a : agents_) a->attach_to_crowd(nullptr, {});
}

NavSystem& NavSystem::install(World& world) {
  NavSystem& system = world.add_system(std::make_unique<NavSystem>());
  world.set_service<NavSystem>(&system);
  return system;
}

SceneLoadJob NavSystem::prepare_scene(World&, const std::vector<std::unique_ptr<SceneObject>>& roots) {
  Walkable walkable;
  for (const auto& root : roots) gather_detached(*root, walkable);
  // Drops only the system's share: a job still running keeps its own and finishes into a result
  // that is not used.
  prepared_.reset();
  if (walkable.geometry.empty()) return {};
  auto prepared = std::make_shared<Prepared>();
  prepared->geometry_hash = walkable.geometry.hash();
  const NavMeshSettings settings = walkable.settings();
  prepared->settings_hash = settings.hash();
  prepared_ = prepared;
  // Apart from `progress`, the job owns all it works on and touches neither the system nor the
  // components, so both may change while it runs. The geometry is moved out here, so its hash has
  // to be taken above.
  return [prepared, geometry = std::move(walkable.geometry), settings,
          cache = cache_dir_](std::atomic<float>& progress) {
    NavBuildOptions options;
    options.cache_dir = cache;
    options.progress = &progress;
    prepared->result = NavMeshBuilder::build(geometry, settings, options);
    // Release pairs with the acquire in rebuild(): a thread that sees true also sees the complete
    // result.
    prepared->done.store(true, std::memory_order_release);
  };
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
  // Every agent hands over its state before the shared step, and none reads back until that step
  // is done.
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
  // Agents let go of the crowd before it is freed, and the crowd goes before the mesh it was
  // created on.
  for (NavAgent* a : agents_) a->attach_to_crowd(nullptr, {});
  crowd_.reset();
  mesh_.reset();
  report_ = {};
}

void NavSystem::rebuild(World& world) {
  dirty_ = false;
  drop_mesh();
  Walkable walkable;
  for (const Component* c : world.components()) {
    if (!c->active_and_enabled()) continue;
    if (c->type_name() == NavMeshBox::kTypeName) {
      static_cast<const NavMeshBox*>(c)->add_to(walkable.geometry);
    } else if (!walkable.surface && c->type_name() == NavArea::kTypeName) {
      walkable.surface = static_cast<const NavArea*>(c);
    }
  }
  const NavGeometry& geometry = walkable.geometry;
  const NavArea* surface = walkable.surface;
  // Taken out even when it does not match, so a prepared result serves one rebuild at most.
  std::shared_ptr<Prepared> prepared = std::exchange(prepared_, nullptr);
  if (geometry.empty()) return;  // a scene without walkable ground (menus): nothing to build, nothing to say

  const NavMeshSettings settings = walkable.settings();
  NavBuildResult result;
  if (prepared && prepared->done.load(std::memory_order_acquire) && prepared->geometry_hash == geometry.hash() &&
      prepared->settings_hash == settings.hash()) {
    result = std::move(prepared->result);
    report_.in_background = true;
  } else {
    NavBuildOptions options;
    options.cache_dir = cache_dir_;
    result = NavMeshBuilder::build(geometry, settings, options);
  }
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
  auto crowd = NavCrowd::create(*result.mesh, kCrowdCapacity, 1.0f);
  if (!crowd) {
    report_.built = false;
    report_.error = crowd.error().text();
    world.log("navmesh" + (surface ? " of " + surface->object().path() : std::string()) + ": " +
              report_.error);
    return;
  }
  // Moving the unique_ptr leaves the NavMesh at the same address, so the crowd created on it stays
  // valid.
  crowd_ = std::move(*crowd);
  mesh_ = std::move(result.mesh);
  for (NavAgent* a : agents_) place(*a);
}

// A refused agent stays in agents_ without a crowd; it is tried again at the next rebuild or when
// it is switched off and on.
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
