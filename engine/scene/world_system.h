#pragma once
namespace engine {

class World;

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
  // A scene finished loading and its objects are active.
  virtual void scene_loaded(World&) {}
  // The current scene's objects are about to be destroyed.
  virtual void scene_unloading(World&) {}
};

}  // namespace engine
