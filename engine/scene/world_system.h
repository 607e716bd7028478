#pragma once
#include <atomic>
#include <functional>
#include <memory>
#include <vector>

namespace engine {

class SceneObject;
class World;

// Slow work a system does for a scene that loads in the background, run on the loading thread. It uses only
// what it captured (plain data, never an object of the World) and sets `progress` [0, 1] as it goes; the
// system takes its result up again in scene_loaded, on the main thread.
using SceneLoadJob = std::function<void(std::atomic<float>& progress)>;

// An engine subsystem the frame loop drives (physics, navigation, audio mixing...). Systems are owned by the
// World and called in the order they were added.
class WorldSystem {
 public:
  virtual ~WorldSystem() = default;
  virtual void frame_begin(World&) {}
  // After every component's on_physics_step of one fixed step; dt is the fixed step in game seconds.
  virtual void physics_step(World&, double /*dt*/) {}
  // After on_frame, before delayed calls and sequences; dt is the frame's game delta.
  virtual void frame_update(World&, double /*dt*/) {}
  virtual void frame_end(World&) {}
  // A scene is loading in the background: `roots` are its objects, built from its file but outside the World
  // (inactive, no hook has run, freed again before this call's frame goes on). Returns the work to do for it
  // off the main thread, or nothing.
  virtual SceneLoadJob prepare_scene(World&, const std::vector<std::unique_ptr<SceneObject>>& /*roots*/) {
    return {};
  }
  // A scene finished loading and its objects are active.
  virtual void scene_loaded(World&) {}
  // The current scene's objects are about to be destroyed.
  virtual void scene_unloading(World&) {}
};

}  // namespace engine
