#pragma once
// AgentMover: walks its object's NavAgent from point to point of a WaypointPath. On its first frame it sets
// the agent's speed to `move_speed` (later changes to the agent's speed by others stand) and heads for the
// first point, or with `start_at_closest` for the point nearest to where it stands. When a point is reached
// it waits `wait_at_points` seconds of game time there, then heads for the next. After the last point it goes
// on with the first when `loop` is set or the path is closed; an open path without loop ends at its last
// point, a closed path without loop back at the first.
//
// A point the navmesh cannot reach is walked toward as far as the mesh goes and then counts as reached, with
// one log line per point naming it.
//
// stop() ends the waiting at a point and halts the agent where it is (stopped, when the agent is enabled).
// resume() drops any wait, clears the agent's stopped and walks on toward the point it is heading for.
#include <cstddef>
#include <set>

#include "engine/base/ref.h"
#include "engine/scene/component.h"
#include "packages/waypoint/waypoint_path.h"

namespace engine {
class NavAgent;
}

namespace pkg {

class AgentMover : public engine::Component {
  MALLCART_COMPONENT(AgentMover)
 public:
  engine::Ref<WaypointPath> path;
  float move_speed = 1.5f;  // [m/s] given to the agent on the first frame; 0 or less keeps the agent's own
  bool loop = true;
  bool start_at_closest = false;
  float wait_at_points = 0.0f;  // [s] of game time at each point [Limit: >= 0]
  float reach_distance = 0.5f;  // [m] a point counts as reached this close (along the agent's path)

  void stop();
  void resume();
  bool is_stopped() const { return stopped_; }
  bool is_waiting() const { return waiting_; }
  bool finished() const { return finished_; }
  // The path point the agent is heading for (or waiting at, once reached).
  std::size_t current_point() const { return target_; }
  // Points reached so far, for progress displays and tests.
  int points_reached() const { return reached_; }

  void on_first_frame() override;
  void on_frame() override;

 private:
  engine::NavAgent* agent() const;
  void head_for_target();
  void arrive();

  mutable engine::Ref<engine::NavAgent> agent_;
  std::size_t target_ = 0;
  bool started_ = false;
  bool stopped_ = false;
  bool waiting_ = false;
  double wait_until_ = 0.0;  // game time
  bool closing_lap_ = false; // heading back to the first point of a closed path, the last leg without loop
  bool finished_ = false;
  int reached_ = 0;
  std::set<std::size_t> unreachable_warned_;
};

}  // namespace pkg
