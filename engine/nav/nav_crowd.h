#pragma once

#include <cstdint>
#include <glm/vec3.hpp>
#include <limits>
#include <memory>
#include <optional>
#include <string>

#include "engine/nav/nav_mesh.h"
#include "engine/base/error.h"

namespace engine {

// One walker's movement limits. Defaults are those of a new navigation agent component.
struct NavAgentParams {
  float radius = 0.5f;             // [m] body radius kept clear of walls and of other agents [Limit: > 0]
  float height = 2.0f;             // [m] [Limit: > 0]
  float max_speed = 3.5f;          // [m/s] [Limit: >= 0]
  float max_acceleration = 8.0f;   // [m/s^2] [Limit: >= 0]
  float stop_distance = 0.0f;      // [m] brakes to a halt this far (along the path) short of the destination
  bool avoidance = true;           // steer around other agents; off, it walks through them
  friend bool operator==(const NavAgentParams&, const NavAgentParams&) = default;
};

// Handle of an agent in a NavCrowd. Reads invalid (`contains()` false) once the agent is removed, even if
// its slot has been given to a newer agent.
struct NavAgentId {
  std::uint32_t slot = std::numeric_limits<std::uint32_t>::max();
  std::uint32_t generation = 0;
  explicit operator bool() const { return slot != std::numeric_limits<std::uint32_t>::max(); }
  friend bool operator==(const NavAgentId&, const NavAgentId&) = default;
};

// Agents walking the mesh toward destinations, steering around each other. Time is passed to update();
// nothing moves between calls. Must not outlive its NavMesh. Main thread only. Calls with a stale id do
// nothing and read as zero / false.
class NavCrowd {
 public:
  // `capacity`: agents that can exist at once [Limit: > 0]. `max_agent_radius` [m] sizes the neighbour search
  // grid [Limit: > 0]. A crowd that cannot be set up reads !ok() with the reason in error(); it holds no
  // agent (add_agent gives an empty id) and update() does nothing. create() gives such a crowd's reason as
  // its error.
  explicit NavCrowd(NavMesh& mesh, int capacity = 512, float max_agent_radius = 1.0f);
  static Result<std::unique_ptr<NavCrowd>> create(NavMesh& mesh, int capacity, float max_agent_radius);
  bool ok() const { return error_.empty(); }
  const std::string& error() const { return error_; }
  ~NavCrowd();
  NavCrowd(const NavCrowd&) = delete;
  NavCrowd& operator=(const NavCrowd&) = delete;

  // Places an agent at the mesh point nearest `position`. Empty id when nothing of the mesh is near or the
  // crowd is full.
  NavAgentId add_agent(glm::vec3 position, const NavAgentParams& params);
  void remove_agent(NavAgentId id);
  bool contains(NavAgentId id) const;
  int agent_count() const;
  int capacity() const;

  void set_params(NavAgentId id, const NavAgentParams& params);
  NavAgentParams params(NavAgentId id) const;

  // Starts walking toward the mesh point nearest `target`. False (and the old destination kept) when the
  // agent is disabled or nothing of the mesh is near `target`. An unreachable target is accepted: the agent
  // walks to the closest reachable point and path_status() reads `partial`.
  bool set_destination(NavAgentId id, glm::vec3 target);
  void clear_destination(NavAgentId id);
  std::optional<glm::vec3> destination(NavAgentId id) const;  // on the mesh

  // A stopped agent halts at once and keeps its path; clearing the flag walks on along it. Other agents
  // walking into a stopped one can still push it aside.
  void set_stopped(NavAgentId id, bool stopped);
  bool stopped(NavAgentId id) const;
  // A disabled agent leaves the simulation (others no longer steer around it) and forgets its destination.
  // Enabling places it again at its last position. False when that position is no longer on the mesh.
  bool set_enabled(NavAgentId id, bool enabled);
  bool enabled(NavAgentId id) const;
  // Moves the agent at once to the mesh point nearest `position`, with zero velocity, keeping its destination.
  bool place_at(NavAgentId id, glm::vec3 position);

  glm::vec3 position(NavAgentId id) const;
  glm::vec3 velocity(NavAgentId id) const;
  // Both with one look-up, for whoever reads every agent every frame. False (and zeros) for a stale id.
  struct Motion {
    glm::vec3 position{0.0f};
    glm::vec3 velocity{0.0f};
  };
  bool motion(NavAgentId id, Motion& out) const;
  // [m] along the path to the destination, 0 without one. While the path is pending the part not yet planned
  // counts as a straight line, so the value is finite and does not drop to 0 before the agent has arrived.
  float remaining_distance(NavAgentId id) const;
  bool route_pending(NavAgentId id) const;
  NavPathStatus path_status(NavAgentId id) const;

  // Where the player's attention is. Agents more than `near_distance` + kFarSlack [m] from it (on the ground
  // plane) walk with the light work until they come back within `near_distance`: separation and collision
  // keep them apart, but they sample no avoidance velocities and take no visibility shortcuts. Without a
  // focus every agent gets the full work. The work an agent gets changes at the next update().
  void set_focus(std::optional<glm::vec3> focus, float near_distance = kDefaultNearDistance);
  static constexpr float kDefaultNearDistance = 30.0f;
  static constexpr float kFarSlack = 5.0f;
  // Whether the agent walks with the light work now.
  bool far(NavAgentId id) const;

  // Advances every agent by `dt` seconds of game time. dt <= 0 leaves everything as it is; long frames are
  // split into steps of at most kMaxStep so avoidance stays stable after a hitch.
  void update(float dt);
  static constexpr float kMaxStep = 0.05f;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
  std::string error_;
};

}  // namespace engine
