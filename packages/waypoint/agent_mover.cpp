/*
 * Walks a NavAgent along a path by handing it one destination at a time. Each frame checks for
 * arrival; an arrival picks the next target and either sends the agent there or starts a timed
 * wait that a later frame ends. Stopping and finishing both end this frame work, but only stopping
 * can be undone by resume().
 */
#include "packages/waypoint/agent_mover.h"

#include <string>

#include "engine/nav/nav_agent.h"
#include "engine/nav/nav_mesh.h"
#include "engine/scene/world.h"

namespace pkg {

engine::NavAgent* AgentMover::agent() const {
  if (!agent_) agent_ = find_component<engine::NavAgent>();
  return agent_.get();
}

void AgentMover::on_first_frame() {
  if (engine::NavAgent* a = agent(); a && move_speed > 0.0f) a->speed = move_speed;
  if (path && path->point_count() > 0)
    target_ = start_at_closest ? path->shape().closest_point(object().position()) : 0;
  started_ = true;
  // A stop() made before the first frame still gets its target chosen here; the destination is
  // then given by resume().
  if (!stopped_) head_for_target();
}

void AgentMover::head_for_target() {
  engine::NavAgent* a = agent();
  if (!a || !path || target_ >= path->point_count()) return;
  a->set_destination(path->point(target_));
}

void AgentMover::stop() {
  stopped_ = true;
  waiting_ = false;
  if (engine::NavAgent* a = agent(); a && a->active_and_enabled()) a->stopped = true;
}

void AgentMover::resume() {
  stopped_ = false;
  waiting_ = false;
  if (engine::NavAgent* a = agent()) a->stopped = false;
  // Before the first frame no target has been chosen yet, so on_first_frame() does the heading
  // instead.
  if (started_ && !finished_) head_for_target();
}

void AgentMover::arrive() {
  ++reached_;
  const std::size_t count = path->point_count();
  // With three points and no loop, an open path finishes on reaching point 2. A closed one goes on
  // to point 0 with closing_lap_ set and finishes there, after four arrivals.
  if (closing_lap_ || (target_ + 1 >= count && !loop && !path->loop)) {
    finished_ = true;
    return;
  }
  if (target_ + 1 < count) {
    ++target_;
  } else {
    target_ = 0;
    closing_lap_ = !loop;
  }
  if (wait_at_points > 0.0f) {
    waiting_ = true;
    // target_ has already moved on, so ending the wait needs only head_for_target().
    wait_until_ = world().clock().time + wait_at_points;
  } else {
    head_for_target();
  }
}

void AgentMover::on_frame() {
  engine::NavAgent* a = agent();
  if (stopped_ || finished_ || !a || !path || path->point_count() == 0) return;
  if (target_ >= path->point_count()) target_ = 0;  // points were removed
  if (waiting_) {
    if (world().clock().time < wait_until_) return;
    waiting_ = false;
    head_for_target();
    return;
  }
  // A rebuilt navmesh, or an agent disabled and enabled again, forgets the destination: give it again.
  if (!a->destination()) {
    head_for_target();
    return;
  }
  if (!a->route_pending() && a->remaining_distance() <= reach_distance) {
    // A point beyond the walkable area is walked toward as far as the mesh goes, then passed.
    if (a->path_status() == engine::NavPathStatus::partial && unreachable_warned_.insert(target_).second)
      world().log("AgentMover " + object().path() + ": point " + std::to_string(target_) + " of " +
                  path->object().path() + " is out of reach; walked as near as the navmesh goes");
    arrive();
  }
}

}  // namespace pkg
