/*
 * Wraps a Detour crowd behind handles that carry a slot and a generation. Setters write an Agent
 * record and pass the change on to the crowd; place() gives a record its crowd agent, and
 * request() asks for a path to its destination. update() first decides which agents are far from
 * the focus, then steps the crowd, refreshing speed limits before each step. Position and velocity
 * are read from the crowd agent while there is one. Distances left are computed on demand and
 * cached until a change or the next update().
 */
#include "engine/nav/nav_crowd.h"

#include <algorithm>
#include <string>
#include <cmath>
#include <vector>

#include <glm/glm.hpp>

#include <DetourCommon.h>
#include <DetourCrowd.h>

#include "engine/nav/nav_mesh_impl.h"

namespace engine {
namespace {

// Relies on x, y and z lying next to each other. The pointer is good only as long as `v` lives.
const float* ptr(const glm::vec3& v) { return &v.x; }
glm::vec3 vec(const float* p) { return {p[0], p[1], p[2]}; }

constexpr unsigned char kAvoidanceQuality = 2;  // index into the avoidance presets set up in the constructor
// [m] a destination that moves less than this keeps its path and only has the path's end adjusted.
constexpr float kRetargetDistance = 1.0f;
// [m] a request for the same point again is not a new request (callers may set it every frame).
constexpr float kSameTarget = 1e-3f;
// Sizes a stack buffer in corridor_length(): 256 corners take 768 floats. Whatever lies past the
// last corner is counted as a straight line.
constexpr int kMaxRemainingCorners = 256;
constexpr float kFarQueryRadii = 4.0f;  // neighbour search of a far agent, in agent radii

// True from the request until the planner has answered, so the corridor may not lead to the new
// target yet.
bool pending_state(unsigned char s) {
  return s == DT_CROWDAGENT_TARGET_REQUESTING || s == DT_CROWDAGENT_TARGET_WAITING_FOR_QUEUE ||
         s == DT_CROWDAGENT_TARGET_WAITING_FOR_PATH;
}

// Detour allocates the crowd with its own allocator, so it has to go back through dtFreeCrowd and
// not through delete.
struct FreeCrowd {
  void operator()(dtCrowd* c) const { dtFreeCrowd(c); }
};

}  // namespace

struct NavCrowd::Impl {
  struct Agent {
    // Raised by one each time the slot is given out, so the first agent in a slot has generation
    // 1.
    std::uint32_t generation = 0;
    bool used = false;
    bool enabled = true;
    bool stopped = false;
    int index = -1;  // in the crowd; -1 while disabled
    NavAgentParams params;
    // Speed limit last handed to the crowd. -1 matches no wanted speed, so setting it forces the
    // next apply_speed() to send all parameters.
    float applied_speed = -1.0f;
    glm::vec3 position{};  // kept for disabled agents
    bool has_target = false;
    bool other_island = false;  // the destination lies on a part of the mesh the agent cannot walk to
    bool far = false;           // far from the focus: walks with the light work (see set_focus)
    // The caller's point as given; `target` is the mesh point found for it. Repeats are recognised
    // by this one, so a point off the mesh also counts as the same request.
    glm::vec3 requested{};
    glm::vec3 target{};
    dtPolyRef target_ref = 0;
    mutable std::optional<float> remaining;  // cached until the next change or update
    struct Tail {
      float corner[3];  // last corner the crowd has planned
      float target[3];  // corridor end it was measured to
      float length;
      bool valid;
    };
    // Reusable only while both the last planned corner and the corridor's end still match.
    mutable Tail tail{};  // path length beyond `corner`
  };

  NavMesh::Impl& mesh;
  std::unique_ptr<dtCrowd, FreeCrowd> crowd;
  std::vector<Agent> agents;
  std::vector<std::uint32_t> free_slots;
  int capacity = 0;
  int live = 0;
  std::optional<glm::vec3> focus;
  float near_distance = NavCrowd::kDefaultNearDistance;

  explicit Impl(NavMesh::Impl& m) : mesh(m) {}

  // The pointer goes into `agents` and must not be kept across add_agent(), which may reallocate
  // the vector. A crowd that failed to set up has no agents, so methods that start here stop
  // before they touch the null crowd.
  Agent* find(NavAgentId id) {
    if (!id || id.slot >= agents.size()) return nullptr;
    Agent& a = agents[id.slot];
    return a.used && a.generation == id.generation ? &a : nullptr;
  }
  const Agent* find(NavAgentId id) const { return const_cast<Impl*>(this)->find(id); }

  // Null while the agent is out of the crowd, so callers that can meet a disabled agent have to
  // test it.
  dtCrowdAgent* crowd_agent(const Agent& a) const { return a.index >= 0 ? crowd->getEditableAgent(a.index) : nullptr; }

  // `speed` is passed apart from the params because stopping and braking lower it below max_speed.
  // With a radius of 0.5 m a near agent searches 6 m for neighbours and a far one 2 m.
  dtCrowdAgentParams crowd_params(const Agent& a, float speed) const {
    dtCrowdAgentParams p{};
    p.radius = a.params.radius;
    p.height = a.params.height;
    p.maxAcceleration = a.params.max_acceleration;
    p.maxSpeed = speed;
    // Far agents look for neighbours only as far as keeping apart needs; near ones far enough to anticipate.
    p.collisionQueryRange = a.params.radius * (a.far ? kFarQueryRadii : 12.0f);
    p.pathOptimizationRange = a.params.radius * 30.0f;
    p.separationWeight = a.params.avoidance ? 2.0f : 0.0f;
    p.updateFlags = DT_CROWD_ANTICIPATE_TURNS | DT_CROWD_OPTIMIZE_TOPO;
    if (!a.far) p.updateFlags |= DT_CROWD_OPTIMIZE_VIS;
    if (a.params.avoidance) p.updateFlags |= DT_CROWD_SEPARATION;
    // Far agents drop only the velocity sampling; separation above stays on for them.
    if (a.params.avoidance && !a.far) p.updateFlags |= DT_CROWD_OBSTACLE_AVOIDANCE;
    p.obstacleAvoidanceType = kAvoidanceQuality;
    p.queryFilterType = 0;
    return p;
  }

  // Speed the crowd may use now: zero while stopped, and a braking curve toward the stopping distance.
  float wanted_speed(const Agent& a) const {
    if (a.stopped) return 0.0f;
    float speed = a.params.max_speed;
    const dtCrowdAgent* ag = crowd_agent(a);
    // The braking distance is known only when the last planned corner is the end of the path.
    // Before that the agent walks at full speed.
    if (a.params.stop_distance > 0.0f && ag && ag->targetState == DT_CROWDAGENT_TARGET_VALID &&
        ag->ncorners > 0 && (ag->cornerFlags[ag->ncorners - 1] & DT_STRAIGHTPATH_END)) {
      float left = 0.0f;
      const float* from = ag->npos;
      for (int i = 0; i < ag->ncorners; ++i) {
        left += dtVdist(from, &ag->cornerVerts[3 * i]);
        from = &ag->cornerVerts[3 * i];
      }
      const float slack = left - a.params.stop_distance;
      // From v = sqrt(2 * a * s), the speed from which deceleration a stops within s. With 8
      // m/s^2, 0.25 m of slack allows 2 m/s, while 1 m would allow 4 m/s and is capped at a
      // max_speed of 3.5.
      speed = slack <= 0.0f ? 0.0f : std::min(speed, std::sqrt(2.0f * a.params.max_acceleration * slack));
    }
    return speed;
  }

  void apply_speed(Agent& a) {
    if (a.index < 0) return;
    const float speed = wanted_speed(a);
    // Exact comparison is enough: an agent that is not braking gets the same value every step, and
    // the crowd call is skipped.
    if (speed == a.applied_speed) return;
    const dtCrowdAgentParams p = crowd_params(a, speed);
    crowd->updateAgentParameters(a.index, &p);
    a.applied_speed = speed;
  }

  // Clears the actual and the planned velocities together. A zero speed limit alone would let the
  // agent slow down by its acceleration instead of halting at once.
  static void halt(dtCrowdAgent& ag) {
    dtVset(ag.vel, 0, 0, 0);
    dtVset(ag.nvel, 0, 0, 0);
    dtVset(ag.dvel, 0, 0, 0);
  }

  // Puts a into the crowd at the mesh point nearest p. False when nothing of the mesh is near.
  bool place(Agent& a, glm::vec3 p) {
    float nearest[3];
    if (!mesh.locate(ptr(p), ptr(NavMesh::kDefaultSearchExtents), nearest)) return false;
    // `index` is still -1 here, so wanted_speed() sees no path: it gives 0 for a stopped agent and
    // max_speed otherwise. A stopped agent therefore stays stopped when placed again.
    a.applied_speed = wanted_speed(a);
    const dtCrowdAgentParams cp = crowd_params(a, a.applied_speed);
    const int index = crowd->addAgent(nearest, &cp);
    // The crowd has no free agent left. `index` and `position` are written only after this, so
    // they keep their old values on failure.
    if (index < 0) return false;
    a.index = index;
    a.position = vec(nearest);
    return true;
  }

  void request(Agent& a) {
    a.remaining.reset();
    // place_at() calls this whether or not there is a destination; without one nothing is
    // requested.
    if (a.index < 0 || !a.has_target) return;
    crowd->requestMoveTarget(a.index, a.target_ref, ptr(a.target));
    const dtCrowdAgent* ag = crowd_agent(a);
    // Compares the polygon the agent stands on with the destination's. This is known at once, so
    // path_status() can report an unreachable target before planning ends.
    a.other_island = mesh.island_of(ag->corridor.getFirstPoly()) != mesh.island_of(a.target_ref);
  }

  // Length of the straight path from p along the agent's corridor to the corridor's end.
  float corridor_length(const dtCrowdAgent& ag, const float* p, const float* after, float* tail) const {
    // If `after` is one of the corners, `tail` receives the length beyond it, otherwise -1. With
    // corners 3 m, 7 m and 12 m along the path and `after` the second, the result is 12 and `tail`
    // is 5.
    const dtPathCorridor& c = ag.corridor;
    float corners[3 * kMaxRemainingCorners];
    int count = 0;
    if (c.getPathCount() == 0 ||
        dtStatusFailed(mesh.query->findStraightPath(p, c.getTarget(), c.getPath(), c.getPathCount(), corners, nullptr,
                                                    nullptr, &count, kMaxRemainingCorners)) ||
        count == 0) {
      if (tail) *tail = -1.0f;
      // Without a usable straight path the direct distance stands in, so the result stays finite.
      return dtVdist(p, c.getTarget());
    }
    float along = 0.0f;
    float at_after = -1.0f;
    const float* from = p;
    for (int i = 0; i < count; ++i) {
      along += dtVdist(from, &corners[3 * i]);
      from = &corners[3 * i];
      if (after && at_after < 0.0f && dtVequal(from, after)) at_after = along;
    }
    along += dtVdist(from, c.getTarget());  // a truncated corner list leaves the rest of the corridor
    if (tail) *tail = at_after < 0.0f ? -1.0f : along - at_after;
    return along;
  }

  float remaining(const Agent& a) const {
    const dtCrowdAgent* ag = crowd_agent(a);
    if (!a.has_target || !ag) return 0.0f;
    const dtPathCorridor& c = ag->corridor;
    // While planning, the corridor still ends somewhere other than the new target, so the stretch
    // from its end to the target is added as a straight line.
    const float gap = pending_state(ag->targetState) ? dtVdist(c.getTarget(), ptr(a.target)) : 0.0f;
    // No corners are planned yet, as right after a request, so the whole corridor is measured.
    if (ag->ncorners == 0) return corridor_length(*ag, ag->npos, nullptr, nullptr) + gap;

    // The crowd keeps the next few corners; past the last of them the path only changes when the corners
    // move on, so that tail is measured once per corner instead of every frame.
    float head = 0.0f;
    const float* from = ag->npos;
    for (int i = 0; i < ag->ncorners; ++i) {
      head += dtVdist(from, &ag->cornerVerts[3 * i]);
      from = &ag->cornerVerts[3 * i];
    }
    // The planned corners already reach the end of the path, so there is no tail to add.
    if (ag->cornerFlags[ag->ncorners - 1] & DT_STRAIGHTPATH_END) return head + gap;
    // Measured anew when the agent has rounded a corner or the corridor's end has moved, as it
    // does when set_destination() slides it.
    if (!a.tail.valid || !dtVequal(a.tail.corner, from) || !dtVequal(a.tail.target, c.getTarget())) {
      float tail = -1.0f;
      const float full = corridor_length(*ag, ag->npos, from, &tail);
      if (tail < 0.0f) return full + gap;  // the corners did not line up; no reusable tail
      a.tail = {{from[0], from[1], from[2]}, {c.getTarget()[0], c.getTarget()[1], c.getTarget()[2]}, tail, true};
    }
    return head + a.tail.length + gap;
  }
};

NavCrowd::NavCrowd(NavMesh& mesh, int capacity, float max_agent_radius)
    : impl_(std::make_unique<Impl>(mesh.impl())) {
  // Written as a negated comparison so that a NaN radius is refused too.
  if (capacity <= 0 || !(max_agent_radius > 0.0f)) {
    error_ = "a crowd needs room for at least one agent and an agent radius above 0 (capacity " +
             std::to_string(capacity) + ", radius " + std::to_string(max_agent_radius) + ")";
    return;
  }
  impl_->crowd.reset(dtAllocCrowd());
  if (!impl_->crowd || !impl_->crowd->init(capacity, max_agent_radius, impl_->mesh.mesh.get())) {
    // add_agent() and update() test for a null crowd, so a half set-up one must not stay here.
    impl_->crowd.reset();
    error_ = "the crowd could not be set up for " + std::to_string(capacity) + " agents (out of memory?)";
    return;
  }
  impl_->capacity = capacity;
  // Presets from coarse to fine sampling of candidate velocities; agents use kAvoidanceQuality.
  static constexpr unsigned char kPresets[4][3] = {{5, 2, 1}, {5, 2, 2}, {7, 2, 3}, {7, 3, 3}};
  // Entry 0 serves as the base for all four and is itself rewritten first, which is harmless
  // because the same four fields are set each time. Agents use entry 2: 7 divisions, 2 rings,
  // depth 3.
  for (int i = 0; i < 4; ++i) {
    dtObstacleAvoidanceParams p = *impl_->crowd->getObstacleAvoidanceParams(0);
    p.velBias = 0.5f;
    p.adaptiveDivs = kPresets[i][0];
    p.adaptiveRings = kPresets[i][1];
    p.adaptiveDepth = kPresets[i][2];
    impl_->crowd->setObstacleAvoidanceParams(i, &p);
  }
}

Result<std::unique_ptr<NavCrowd>> NavCrowd::create(NavMesh& mesh, int capacity, float max_agent_radius) {
  auto crowd = std::make_unique<NavCrowd>(mesh, capacity, max_agent_radius);
  if (!crowd->ok()) return Error{"", "", crowd->error()};
  return crowd;
}

// Defined here because unique_ptr needs the complete Impl to destroy it.
NavCrowd::~NavCrowd() = default;

NavAgentId NavCrowd::add_agent(glm::vec3 position, const NavAgentParams& params) {
  Impl& m = *impl_;
  if (!m.crowd) return {};
  const bool reuse = !m.free_slots.empty();
  const std::uint32_t slot = reuse ? m.free_slots.back() : static_cast<std::uint32_t>(m.agents.size());
  Impl::Agent a;
  // If generation 1 of slot 3 was removed, the new agent gets generation 2 and the old id {3, 1}
  // no longer matches.
  a.generation = (reuse ? m.agents[slot].generation : 0) + 1;
  a.params = params;
  // Placing comes before any change to the slot lists, so a failure uses up no slot.
  if (!m.place(a, position)) return {};
  a.used = true;
  if (reuse) {
    m.agents[slot] = a;
    m.free_slots.pop_back();
  } else {
    m.agents.push_back(a);
  }
  ++m.live;
  return {slot, a.generation};
}

void NavCrowd::remove_agent(NavAgentId id) {
  Impl::Agent* a = impl_->find(id);
  // After a removal `used` is false, so a second call with the same id ends here and the slot
  // enters the free list only once.
  if (!a) return;
  if (a->index >= 0) impl_->crowd->removeAgent(a->index);
  const std::uint32_t generation = a->generation;
  *a = Impl::Agent{};
  a->generation = generation;  // a later agent in this slot gets a newer generation, so `id` stays stale
  impl_->free_slots.push_back(id.slot);
  --impl_->live;
}

bool NavCrowd::contains(NavAgentId id) const { return impl_->find(id) != nullptr; }
int NavCrowd::agent_count() const { return impl_->live; }
int NavCrowd::capacity() const { return impl_->capacity; }

void NavCrowd::set_params(NavAgentId id, const NavAgentParams& params) {
  Impl::Agent* a = impl_->find(id);
  if (!a) return;
  a->params = params;
  // Radius, height or avoidance may have changed while the speed did not, so the push is forced. A
  // disabled agent picks up the new values in place() when it is enabled.
  a->applied_speed = -1.0f;
  impl_->apply_speed(*a);
}

NavAgentParams NavCrowd::params(NavAgentId id) const {
  const Impl::Agent* a = impl_->find(id);
  return a ? a->params : NavAgentParams{};
}

bool NavCrowd::set_destination(NavAgentId id, glm::vec3 target) {
  Impl& m = *impl_;
  Impl::Agent* a = m.find(id);
  if (!a || a->index < 0) return false;
  if (a->has_target && dtVdistSqr(ptr(target), ptr(a->requested)) < kSameTarget * kSameTarget) return true;
  float nearest[3];
  const dtPolyRef ref = m.mesh.locate(ptr(target), ptr(NavMesh::kDefaultSearchExtents), nearest);
  // Nothing has been written yet, so the old destination stays in force.
  if (!ref) return false;
  // Measured between mesh points: a target that shifts by 0.4 m may keep its path, one that shifts
  // by 1.5 m is planned anew.
  const bool moved_a_little = a->has_target && dtVdist(nearest, ptr(a->target)) < kRetargetDistance;
  a->has_target = true;
  a->requested = target;
  a->target = vec(nearest);
  a->target_ref = ref;
  a->remaining.reset();

  dtCrowdAgent* ag = m.crowd_agent(*a);
  // Only a finished, complete path can be adjusted. The last test catches an end that slid but
  // stopped short of the new point, for instance at a wall; that case falls through to a full
  // request.
  if (moved_a_little && ag->targetState == DT_CROWDAGENT_TARGET_VALID && !ag->partial &&
      ag->corridor.moveTargetPosition(nearest, m.mesh.query.get(), &m.mesh.filter) &&
      dtVdist2DSqr(ag->corridor.getTarget(), nearest) < kSameTarget * kSameTarget) {
    // The end slid along the surface to the new point: keep the corridor instead of planning anew.
    ag->targetRef = ag->corridor.getLastPoly();
    // The crowd's own target must follow the corridor's end, because path_status() reads `partial`
    // when the last polygon differs from targetRef.
    dtVcopy(ag->targetPos, ag->corridor.getTarget());
    a->target_ref = ag->targetRef;
    return true;
  }
  m.request(*a);
  return true;
}

void NavCrowd::clear_destination(NavAgentId id) {
  Impl::Agent* a = impl_->find(id);
  if (!a) return;
  a->has_target = false;
  a->other_island = false;
  a->remaining.reset();
  if (a->index >= 0) impl_->crowd->resetMoveTarget(a->index);
}

std::optional<glm::vec3> NavCrowd::destination(NavAgentId id) const {
  const Impl::Agent* a = impl_->find(id);
  if (!a || !a->has_target) return std::nullopt;
  return a->target;
}

void NavCrowd::set_stopped(NavAgentId id, bool stopped) {
  Impl::Agent* a = impl_->find(id);
  if (!a || a->stopped == stopped) return;
  a->stopped = stopped;
  // Velocities are cleared first, then apply_speed() sends the limit of 0 that keeps the agent
  // from setting off again.
  if (dtCrowdAgent* ag = impl_->crowd_agent(*a); ag && stopped) Impl::halt(*ag);
  impl_->apply_speed(*a);
}

bool NavCrowd::stopped(NavAgentId id) const {
  const Impl::Agent* a = impl_->find(id);
  return a && a->stopped;
}

bool NavCrowd::set_enabled(NavAgentId id, bool enabled) {
  Impl& m = *impl_;
  Impl::Agent* a = m.find(id);
  if (!a) return false;
  if (a->enabled == enabled) return true;
  if (!enabled) {
    // Must be read before the removal below, as the current position is held by the crowd agent.
    // Enabling places the agent here again.
    a->position = position(id);
    if (a->index >= 0) m.crowd->removeAgent(a->index);
    a->index = -1;
    a->enabled = false;
    a->has_target = false;
    a->other_island = false;
    a->remaining.reset();
    return true;
  }
  // On failure the agent stays disabled, so the call can be repeated later.
  if (!m.place(*a, a->position)) return false;
  a->enabled = true;
  return true;
}

bool NavCrowd::enabled(NavAgentId id) const {
  const Impl::Agent* a = impl_->find(id);
  return a && a->enabled;
}

bool NavCrowd::place_at(NavAgentId id, glm::vec3 position) {
  Impl& m = *impl_;
  Impl::Agent* a = m.find(id);
  if (!a) return false;
  if (!a->enabled) {
    float nearest[3];
    if (!m.mesh.locate(ptr(position), ptr(NavMesh::kDefaultSearchExtents), nearest)) return false;
    // Only recorded; set_enabled() puts the agent there later.
    a->position = vec(nearest);
    return true;
  }
  float nearest[3];
  // Looked up before the agent is taken out, so a miss leaves it walking where it was.
  if (!m.mesh.locate(ptr(position), ptr(NavMesh::kDefaultSearchExtents), nearest)) return false;
  // The crowd has no teleport: take the agent out and put it back, then ask for its destination again.
  m.crowd->removeAgent(a->index);
  // Keeps place() from reading the crowd agent just removed when it works out the speed.
  a->index = -1;
  if (!m.place(*a, vec(nearest))) return false;
  m.request(*a);
  return true;
}

glm::vec3 NavCrowd::position(NavAgentId id) const {
  const Impl::Agent* a = impl_->find(id);
  if (!a) return {};
  const dtCrowdAgent* ag = impl_->crowd_agent(*a);
  return ag ? vec(ag->npos) : a->position;
}

glm::vec3 NavCrowd::velocity(NavAgentId id) const {
  const Impl::Agent* a = impl_->find(id);
  const dtCrowdAgent* ag = a ? impl_->crowd_agent(*a) : nullptr;
  return ag ? vec(ag->vel) : glm::vec3{};
}

bool NavCrowd::motion(NavAgentId id, Motion& out) const {
  const Impl::Agent* a = impl_->find(id);
  if (!a) {
    out = {};
    return false;
  }
  const dtCrowdAgent* ag = impl_->crowd_agent(*a);
  out.position = ag ? vec(ag->npos) : a->position;
  out.velocity = ag ? vec(ag->vel) : glm::vec3{};
  return true;
}

float NavCrowd::remaining_distance(NavAgentId id) const {
  const Impl::Agent* a = impl_->find(id);
  if (!a) return 0.0f;
  // Computed on the first read after a change, so several reads within a frame cost one
  // measurement.
  if (!a->remaining) a->remaining = impl_->remaining(*a);
  return *a->remaining;
}

bool NavCrowd::route_pending(NavAgentId id) const {
  const Impl::Agent* a = impl_->find(id);
  const dtCrowdAgent* ag = a ? impl_->crowd_agent(*a) : nullptr;
  return a && a->has_target && ag && pending_state(ag->targetState);
}

NavPathStatus NavCrowd::path_status(NavAgentId id) const {
  const Impl::Agent* a = impl_->find(id);
  const dtCrowdAgent* ag = a ? impl_->crowd_agent(*a) : nullptr;
  if (!a || !a->has_target || !ag) return NavPathStatus::none;
  // Comes before the state checks, so a destination on another island reads `partial` even while
  // planning is pending or has failed.
  if (a->other_island) return NavPathStatus::partial;
  if (ag->targetState == DT_CROWDAGENT_TARGET_FAILED) return NavPathStatus::failed;
  if (pending_state(ag->targetState)) return NavPathStatus::pending;
  if (ag->targetState != DT_CROWDAGENT_TARGET_VALID) return NavPathStatus::none;
  // The path also counts as partial when the corridor ends in a polygon other than the target's.
  return ag->partial || ag->corridor.getLastPoly() != ag->targetRef ? NavPathStatus::partial : NavPathStatus::complete;
}

void NavCrowd::set_focus(std::optional<glm::vec3> focus, float near_distance) {
  // Only stored; update() sorts the agents into near and far.
  impl_->focus = focus;
  impl_->near_distance = near_distance;
}

bool NavCrowd::far(NavAgentId id) const {
  const Impl::Agent* a = impl_->find(id);
  return a && a->far;
}

void NavCrowd::update(float dt) {
  // The negated comparison also turns away a NaN dt.
  if (!(dt > 0.0f) || !impl_->crowd) return;
  Impl& m = *impl_;
  for (Impl::Agent& a : m.agents) {
    const dtCrowdAgent* ag = a.used ? m.crowd_agent(a) : nullptr;
    if (!ag) continue;
    bool far = false;
    if (m.focus) {
      const float d = glm::distance(glm::vec2(ag->npos[0], ag->npos[2]), glm::vec2(m.focus->x, m.focus->z));
      // Two thresholds stop an agent near the border from switching back and forth. With 30 m and
      // 5 m of slack it turns far beyond 35 m and near again at 30 m; in between it stays as it
      // was.
      far = a.far ? d > m.near_distance : d > m.near_distance + kFarSlack;
    }
    if (far != a.far) {
      a.far = far;
      a.applied_speed = -1.0f;  // apply_speed() below hands the crowd the new parameters
    }
  }
  // A dt of 0.12 s gives ceil(2.4) = 3 steps of 0.04 s; a dt of 0.016 s stays one step.
  const int steps = std::max(1, static_cast<int>(std::ceil(dt / kMaxStep)));
  const float h = dt / static_cast<float>(steps);
  for (int s = 0; s < steps; ++s) {
    // Repeated for each step because the braking speed depends on the distance left, which the
    // previous step shortened.
    for (Impl::Agent& a : m.agents) {
      if (a.used) m.apply_speed(a);
    }
    m.crowd->update(h, nullptr);
  }
  // The agents have moved, so cached distances no longer hold.
  for (Impl::Agent& a : m.agents) a.remaining.reset();
}

}  // namespace engine
