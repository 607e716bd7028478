#pragma once
// The World owns the objects of the loaded scene and of the persistent set, the clock, the input state, the
// engine systems and services, and runs the frame loop. One World per run (tests make many).
//
// Frame order of tick():
//   1. systems' frame_begin
//   2. on_first_frame of every component that became active and enabled before this frame
//   3. fixed steps of 0.02 s game time (none while the time scale is 0, at most 1/3 s caught up):
//      each step runs on_physics_step of all components, then systems' physics_step (physics callbacks)
//   4. on_frame, then systems' frame_update
//   5. delayed calls that are due, then timed sequences whose wait is over
//   6. on_after_frame (cameras that follow)
//   7. systems' frame_end; destroyed objects and components are removed
//   8. a pending scene change is carried out (load_scene, a finished background load, or load_scene_now asked
//      for from a hook)
// A background load is looked at once a frame, before step 2: it reads and parses on a loading thread, builds
// the scene's objects on the main thread once (in the frame after the read) to hand the systems' slow work
// (the navmesh) to that thread, and when all of it is done shows progress 0.9 for one frame and switches at
// the end of the next.
#include <cstdint>
#include <functional>
#include <future>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include "engine/base/error.h"
#include "engine/scene/input.h"
#include "engine/scene/scene_list.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/world_system.h"
#include "engine/time/clock.h"
#include "engine/time/delayed_calls.h"
#include "engine/time/sequence_scheduler.h"

namespace engine {

// Scene files and their JSON stay out of this header, which nearly every file includes.
struct SceneData;
struct PendingSceneRead;

class Component;
class ComponentRegistry;

namespace detail {
// A new index into World::class_groups for each class components_of is asked about. Thread safe.
std::size_t next_class_groups_index();
}  // namespace detail

// Progress of a scene loaded by name in the background. progress runs 0..0.9 with the work done (file read,
// objects built, the navmesh's tiles) and stays at 0.9 for the frame before the switch; done turns true once
// the scene is active. A later load request supersedes this one (superseded, never done).
struct BackgroundLoad {
  std::string scene_name;
  float progress = 0.0f;
  bool done = false;
  bool superseded = false;
  bool failed = false;
};

// Scene changes that did not happen: the scene asked for stays unloaded and the old one stays on. A run that
// goes on as if it had loaded would report success for a game stuck on the wrong screen, so the World keeps
// the count and the first one for whoever runs it to end on.
struct SceneLoadFailures {
  std::size_t count = 0;
  std::string scene;  // the first failure: the scene asked for (name or "#index" when the list has none)
  std::string file;   // its file, empty when the scene list has no such scene
  std::string error;  // its first error line: the file and the place in it (a JSON pointer or a byte offset)
  std::vector<Error> errors;  // every error of that first failure, `error` first
};

struct WorldSettings {
  // A background load takes as many frames as its work takes time, which depends on the machine. Headless runs
  // and tests step frames far faster than real time and want the same frames every run: in lockstep each
  // frame of a load waits for the loading thread's current part (reading, then the systems' work), so a load
  // takes the same frames on any machine. The work still runs on the loading thread.
  bool background_loads_in_lockstep = false;
  // The main thread does a background load's work itself, one piece a frame (the file's read, then each
  // system's job), so the loading screen moves between the pieces but not during one. Always so where there
  // are no threads (the browser build).
  bool background_loads_on_main_thread = false;
  // Where scene files of the scene list are looked up (relative paths of the list are below it).
  std::string asset_root = ".";
};

class World {
 public:
  explicit World(WorldSettings settings = {});
  ~World();
  World(const World&) = delete;
  World& operator=(const World&) = delete;

  // --- frame loop
  void tick(double real_delta_seconds);
  const Clock& clock() const { return clock_; }
  // Game time owed to physics steps that have not run yet (less than one step).
  std::int64_t physics_backlog_ticks() const { return fixed_accumulator_; }
  // Sets the clock to where another run's stood, physics backlog included, so what follows steps exactly
  // as it did there (a replay starting where its recording started). Call it before anything has run.
  void resume_clock(const Clock& clock, std::int64_t physics_backlog_ticks);
  void set_time_scale(double scale);
  Input& input() { return input_; }

  // --- log: diagnostic lines, kept in order for reports; the sink (if any) sees each line as it comes.
  void log(std::string line);
  // A session runs for hours: the first kLogFirstKept lines and the latest kLogLatestKept are kept (the sink
  // sees every one), with the number dropped between them.
  static constexpr std::size_t kLogFirstKept = 100;
  static constexpr std::size_t kLogLatestKept = 400;
  const std::vector<std::string>& log_lines() const { return log_lines_; }
  std::size_t log_lines_omitted() const { return log_omitted_; }
  void set_log_sink(std::function<void(const std::string&)> sink) { log_sink_ = std::move(sink); }

  // --- services (non-owning, type-keyed) and systems (owned)
  template <class T>
  void set_service(T* service) {
    services_[std::type_index(typeid(T))] = service;
  }
  template <class T>
  T* service() const {
    auto it = services_.find(std::type_index(typeid(T)));
    return it == services_.end() ? nullptr : static_cast<T*>(it->second);
  }
  template <class T>
  T& add_system(std::unique_ptr<T> system) {
    T& ref = *system;
    systems_.push_back(std::move(system));
    return ref;
  }

  // --- objects
  // A new root object of the current scene, active, with no components.
  SceneObject& create_object(std::string name);
  const std::vector<std::unique_ptr<SceneObject>>& roots() const { return roots_; }
  const std::vector<std::unique_ptr<SceneObject>>& persistent_roots() const { return persistent_; }
  // "Root/child/grandchild", searched in the scene's roots, then the persistent ones.
  SceneObject* find(std::string_view path) const;
  // In scene order (roots, then the persistent ones; parents before their children).
  std::vector<SceneObject*> find_tagged(std::string_view tag, bool include_inactive = false) const;
  // Puts objects in that scene order and drops those that hang in neither list (detached or being built).
  void sort_in_scene_order(std::vector<SceneObject*>& objects) const;
  // Deferred to the end of the frame; Refs to the object and its components read empty at once.
  void destroy(SceneObject& object);
  void destroy(Component& component);
  // Root objects only: the object survives scene loads.
  void make_persistent(SceneObject& object);
  // Every live component, in creation order (includes inactive ones).
  const std::vector<Component*>& components() const { return components_; }
  std::map<std::string, int> live_component_counts() const;
  // Components by concrete class (index: Component::class_slot()), in creation order, including ones destroyed
  // this frame; components_of<T> (components_of.h) gathers a class and its subclasses from it.
  const std::vector<std::vector<Component*>>& components_by_class() const { return by_class_; }
  // Components whose class has no slot (never registered and first attached after the table was closed), in
  // creation order, likewise.
  const std::vector<Component*>& components_without_class_slot() const { return without_class_slot_; }
  // For components_of<T>: the slots of components_by_class() whose class is a T, in slot order, as last
  // worked out (at `version`). A class never stops being a T, so the list only goes stale when a group gets
  // its first component, which moves class_groups_version() on. `index` is one per T
  // (next_class_groups_index).
  struct ClassGroups {
    std::uint64_t version = ~std::uint64_t{0};
    std::vector<std::uint32_t> slots;
  };
  ClassGroups& class_groups(std::size_t index) const;
  std::uint64_t class_groups_version() const { return class_groups_version_; }
  // Objects alive in this World, wherever they hang: scene, persistent set, detached or awaiting removal.
  std::size_t object_count() const { return live_objects_; }
  // Components the World keeps track of, including ones destroyed this frame and not yet removed.
  std::size_t component_count() const { return components_.size(); }

  // --- scenes
  // Asked, while any scene is built in this World, of every object that would hang under an already built
  // `parent`: false leaves it out with everything below it, as if the file did not have it (a reference to
  // it is then a dangling one). For parts of a scene a run will never show, which would otherwise cost their
  // memory and a place in every per-frame list; checks of a file (validate) build everything.
  using BuildFilter = std::function<bool(const SceneObject& parent, std::string_view name)>;
  void set_build_filter(BuildFilter filter) { build_filter_ = std::move(filter); }
  const BuildFilter& build_filter() const { return build_filter_; }
  void set_scene_list(SceneList list) { scene_list_ = std::move(list); }
  const SceneList& scene_list() const { return scene_list_; }
  const std::string& scene_name() const { return scene_name_; }
  int scene_index() const { return scene_index_; }
  const std::vector<std::string>& scenes_loaded() const { return scenes_loaded_; }
  // At the end of this frame. Unknown index or name: logged, nothing happens.
  void load_scene(int index);
  void load_scene(std::string_view name);
  std::shared_ptr<BackgroundLoad> load_scene_in_background(std::string_view name);
  // The background load in progress, or empty.
  const std::shared_ptr<BackgroundLoad>& background_load() const { return async_load_; }
  // Every request above that ended without its scene in place (unknown scene, missing or broken file).
  const SceneLoadFailures& scene_load_failures() const { return load_failures_; }
  // Replaces the current scene now with the objects of already validated scene data (tools, tests). Asked for
  // while a frame runs (from a hook), it waits for the end of that frame like load_scene: freeing the scene
  // then would free the lists the running pass walks.
  void load_scene_now(const SceneData& data, std::string name, int index);
  const ComponentRegistry& registry() const;
  const WorldSettings& settings() const { return settings_; }

  // --- used by Component and SceneObject
  void component_attached(Component& component);
  void hierarchy_activated(SceneObject& object);
  void hierarchy_deactivated(SceneObject& object);
  void component_enabled_changed(Component& component);
  SequenceScheduler& sequences() { return sequences_; }
  const SequenceScheduler& sequences() const { return sequences_; }
  DelayedCalls& delayed_calls() { return delayed_calls_; }
  const DelayedCalls& delayed_calls() const { return delayed_calls_; }
  void object_constructed() { ++live_objects_; }
  // The latest change stamp of an object's transform in this World (see
  // SceneObject::transform_changed_since).
  std::uint64_t transform_clock() const { return transform_clock_; }
  void object_freed() { --live_objects_; }
  bool in_teardown() const { return teardown_; }
  void tag_changed(SceneObject& object, std::string_view from, std::string_view to);
  std::unique_ptr<SceneObject> detach_object(SceneObject& object);
  // Roots built from a scene file before they join the scene; discard frees them without running hooks.
  std::unique_ptr<SceneObject> new_detached_root(std::string name);
  void discard_detached(std::vector<std::unique_ptr<SceneObject>>& roots);
  void adopt_root(std::unique_ptr<SceneObject> root);

 private:
  template <class Fn>
  void for_each_running(detail::FrameHook hook, Fn&& fn);
  void note_enable_called(Component& component);
  void rebuild_hook_lists();
  void drop_from_class_lists();
  void run_first_frames();
  void activate_components(SceneObject& object);
  void deactivate_components(SceneObject& object);
  void mark_destroyed(SceneObject& object);
  void finish_destroys();
  void unload_current_scene();
  void apply_pending_scene_change();
  void supersede_scene_requests();
  void advance_async_load();
  void finish_async_load();
  void free_retired_reads();
  bool switch_to_scene(int index);
  bool install_scene(const SceneData& data, std::string name, int index);
  void scene_load_failed(const std::string& scene, const std::string& file, const std::vector<Error>& errors);

  WorldSettings settings_;
  Clock clock_;
  std::int64_t fixed_accumulator_ = 0;  // game ticks not yet stepped
  Input input_;
  std::vector<std::string> log_lines_;
  std::size_t log_omitted_ = 0;
  std::function<void(const std::string&)> log_sink_;
  // Objects by tag, every tag but the default one: tag look-ups run every frame and the scene has thousands
  // of untagged objects. Declared before the object lists, whose objects leave it when they are freed.
  std::map<std::string, std::vector<SceneObject*>, std::less<>> tagged_;
  std::unordered_map<std::type_index, void*> services_;
  std::vector<std::unique_ptr<WorldSystem>> systems_;

  std::size_t live_objects_ = 0;  // declared before the object lists: they are freed before it
  friend class SceneObject;
  std::uint64_t transform_clock_ = 1;  // SceneObject's change stamps; likewise before the object lists
  std::vector<std::unique_ptr<SceneObject>> roots_;
  std::vector<std::unique_ptr<SceneObject>> persistent_;
  std::vector<Component*> components_;
  std::vector<std::vector<Component*>> by_class_;
  std::vector<Component*> without_class_slot_;
  std::uint64_t class_groups_version_ = 0;
  mutable std::vector<ClassGroups> class_groups_;
  // Per frame hook: the components whose class does something in it, in creation order. Rebuilt before a pass
  // when components came or went or a class was found to leave a hook empty.
  std::vector<Component*> hook_lists_[detail::kFrameHookCount];
  bool hook_lists_dirty_ = true;
  // Components enabled since the last first-frame pass that may not have had their first frame yet.
  std::vector<Component*> starting_;
  std::uint64_t next_component_order_ = 0;
  std::vector<SceneObject*> pending_object_destroys_;
  std::vector<Component*> pending_component_destroys_;
  SequenceScheduler sequences_;
  DelayedCalls delayed_calls_;

  BuildFilter build_filter_;
  SceneList scene_list_;
  std::string scene_name_;
  int scene_index_ = -1;
  std::vector<std::string> scenes_loaded_;
  int pending_scene_ = -1;
  std::shared_ptr<BackgroundLoad> async_load_;
  int async_scene_ = -1;
  std::unique_ptr<PendingSceneRead> async_read_;  // the loading thread's work for the scene being loaded
  std::vector<std::unique_ptr<PendingSceneRead>> retired_reads_;  // superseded, freed once their thread is done
  SceneLoadFailures load_failures_;
  // load_scene_now asked for while hooks ran: carried out at the end of the frame.
  struct DeferredSwap;
  std::unique_ptr<DeferredSwap> deferred_swap_;
  int hooks_running_ = 0;  // tick() and scene installs in progress
  bool teardown_ = false;
};

}  // namespace engine
