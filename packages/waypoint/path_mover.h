#pragma once
// PathMover: drives its object along a WaypointPath at a steady speed in game time, turning it to face a
// point a little further along the path. Traffic cars carry one; their obstacle sensor pauses it and resumes
// it after a delay. A RigidBody on the object should be kinematic: the mover sets the object's pose, which a
// kinematic body follows (pushing what it meets with the implied velocity).
//
// On its first move the object is put on the path, at the path position closest to where it stands. It then
// travels toward the path's end: with `loop` (or on a closed path) it goes on round and round; otherwise it
// stops at the end, which on a closed path is one lap back at the first point.
//
// Pause and resume, all in game time:
//   pause()                  halts at once and cancels a delayed resume that is still waiting;
//   resume(delay_seconds)    resumes after the delay (0: now); a later resume restarts the wait, a pause
//   drops it.
// The delayed resume takes effect at the exact moment it falls due: the frame that crosses it moves the
// object only for the part of the frame after that moment. It waits through time scale 0 and through the
// mover being disabled or its object deactivated, so a halted car never stays halted because its resume was
// lost.
#include <cstddef>
#include <glm/glm.hpp>
#include <optional>

#include "engine/base/ref.h"
#include "engine/scene/component.h"
#include "packages/waypoint/waypoint_path.h"

namespace pkg {

class PathMover : public engine::Component {
  MALLCART_COMPONENT(PathMover)
 public:
  engine::Ref<WaypointPath> path;
  float speed = 5.0f;        // [m/s] along the path, game time [Limit: >= 0]
  float turn_speed = 180.0f;  // [deg/s] fastest turn toward the look-ahead point; 0 or less turns at once
  bool loop = true;          // go round again after the end of the path
  float look_ahead = 1.5f;   // [m] how far along the path the object looks [Limit: >= 0]

  void pause();
  void resume(float delay_seconds);

  bool is_paused() const;
  bool resume_pending() const { return resume_pending_ && is_paused(); }
  // True once a mover without loop has reached the end of its path.
  bool finished() const { return finished_; }
  // Position within the current lap: distance along the path [m] from its first point, and as a share 0..1 of
  // the path's length.
  float distance_along() const { return along_; }
  float progress() const;
  // Laps completed (a looping mover comes back to the first point once per lap).
  int laps() const { return laps_; }
  // The path point the object is heading for.
  std::size_t next_point() const;

  void on_frame() override;

 private:
  bool closed() const { return path && (path->loop || loop); }
  // The path as it stands now. Kept between frames while its points stay where they were: measuring the
  // path again every frame cost more than the move itself.
  const PathShape& current_shape() const;
  void place(const PathShape& shape);
  void face(const PathShape& shape, float dt);

  bool paused_ = false;
  bool resume_pending_ = false;
  double resume_at_ = 0.0;  // game time
  bool finished_ = false;
  float along_ = 0.0f;
  int laps_ = 0;
  engine::Ref<WaypointPath> placed_on_;  // the path the object was put on
  mutable std::optional<PathShape> shape_;  // the last shape measured, of whatever path then was
};

}  // namespace pkg
