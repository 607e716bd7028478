/*
 * Takes a snapshot of the World's counts and the process's memory after each scene load and keeps
 * a bounded list of them. started() notes the loads already made, due() is then asked after every
 * frame, and a true answer is the moment to call record(). Since due() clears its waiting flag as
 * it answers true, each load gets that answer at most once.
 */
#include "app/scene_load_log.h"

#include "app/process_memory.h"
#include "engine/nav/nav_system.h"
#include "engine/physics/physics_system.h"
#include "engine/scene/world.h"

namespace app {

nlohmann::json SceneLoadRecord::to_json() const {
  return {{"scene", scene},
          {"level", level},
          {"frame", frame},
          {"game_seconds", game_seconds},
          {"objects", objects},
          {"components", components},
          {"sequences", sequences},
          {"persistent_sequences", persistent_sequences},
          {"delayed_calls", delayed_calls},
          {"physics_bodies", physics_bodies},
          {"nav_agents", nav_agents},
          {"rss_mb", rss_mb},
          {"rss_anon_mb", rss_anon_mb},
          {"heap_mb", heap_mb}};
}

SceneLoadRecord take_scene_load_record(const engine::World& world, int level) {
  SceneLoadRecord r;
  r.scene = world.scene_name();
  r.level = level;
  r.frame = world.clock().frame;
  r.game_seconds = world.clock().time;
  r.objects = world.object_count();
  r.components = world.component_count();
  r.persistent_sequences = world.sequences().running_on_persistent_objects();
  // running() counts the persistent ones too, so they are taken off: 7 running with 2 persistent
  // leaves 5. The persistent count must be set before this line.
  r.sequences = world.sequences().running() - r.persistent_sequences;
  r.delayed_calls = world.delayed_calls().pending_count();
  if (auto* physics = world.service<engine::PhysicsSystem>()) r.physics_bodies = physics->simulation().body_count();
  if (auto* nav = world.service<engine::NavSystem>(); nav && nav->crowd())
    r.nav_agents = static_cast<std::size_t>(nav->crowd()->agent_count());
  r.rss_mb = current_rss_mb();
  r.rss_anon_mb = current_anon_rss_mb();
  r.heap_mb = heap_in_use_mb();
  return r;
}

void SceneLoadLog::started(const engine::World& world) {
  loads_seen_ = world.scenes_loaded().size();
  // With the count already noted, the first due() sees no new load and can answer true right after
  // the first frame.
  waiting_ = loads_seen_ > 0;
}

bool SceneLoadLog::due(const engine::World& world) {
  // A scene switch is carried out at the end of a frame, so a load seen now has not run a frame yet; one
  // that replaced its predecessor before that predecessor got a record leaves nothing to record of it.
  if (world.scenes_loaded().size() != loads_seen_) {
    loads_seen_ = world.scenes_loaded().size();
    waiting_ = true;
    frames_waited_ = 0;
    return false;
  }
  if (!waiting_) return false;
  auto* physics = world.service<engine::PhysicsSystem>();
  // The counter moves only while bodies are pending: 29 such frames are waited out, and the 30th
  // lets the record through without them.
  if (physics && physics->pending_count() > 0 && ++frames_waited_ < kMaxFramesToSettle) return false;
  waiting_ = false;
  return true;
}

void SceneLoadLog::keep(SceneLoadRecord record) {
  if (first_.size() < kFirstKept) {
    first_.push_back(std::move(record));
    return;
  }
  // Once the first 200 are full, the oldest of the latest drops out for each new one past 200.
  // After 450 loads, 1 to 200 and 251 to 450 are kept and omitted_ is 50.
  latest_.push_back(std::move(record));
  if (latest_.size() > kLatestKept) {
    latest_.pop_front();
    ++omitted_;
  }
}

std::vector<SceneLoadRecord> SceneLoadLog::records() const {
  std::vector<SceneLoadRecord> all(first_.begin(), first_.end());
  all.insert(all.end(), latest_.begin(), latest_.end());
  return all;
}

nlohmann::json SceneLoadLog::report() const {
  nlohmann::json loads = nlohmann::json::array();
  for (const SceneLoadRecord& r : records()) loads.push_back(r.to_json());
  return loads;
}

}  // namespace app
