#pragma once
// A walker on the navmesh. The agent owns its object's position while enabled: every frame the NavSystem
// moves the object along the path and turns it toward its walking direction (yaw only). Moving the object
// from code takes the agent along (it is warped there). Fields may be written at any time; they apply at the
// next navigation update, before anything moves. Disabling the component takes the agent off the mesh and
// forgets its destination; enabling places it at the object's position again.
#include <glm/vec3.hpp>
#include <limits>
#include <optional>

#include "engine/nav/nav_crowd.h"
#include "engine/scene/component.h"

namespace engine {

class NavSystem;

class NavAgent : public Component {
  MALLCART_COMPONENT(NavAgent)

 public:
  float speed = 3.5f;          // [m/s] top walking speed
  float acceleration = 8.0f;   // [m/s^2]
  float turn_speed = 120.0f;   // [degrees/s] turn rate toward the walking direction
  float stop_distance = 0.0f;  // [m] halts this far (along the path) short of the destination
  float radius = 0.5f;         // [m] kept clear of walls and other agents
  float height = 2.0f;         // [m]
  bool stopped = false;        // halts where it is, keeping the path; clearing it walks on

  // False when the agent is not on a navmesh (disabled, no mesh built, placed too far from it) or nothing of
  // the mesh is near `target`.
  bool set_destination(glm::vec3 target);
  void clear_route();
  std::optional<glm::vec3> destination() const;
  // [m] along the path; 0 without a destination or off the mesh. While route_pending() the unplanned part
  // counts as a straight line, so a fresh destination never reads as reached.
  float remaining_distance() const;
  bool route_pending() const;
  NavPathStatus path_status() const;
  glm::vec3 velocity() const;
  // Moves the agent and its object at once to the mesh point nearest `position`. False when off the mesh.
  bool place_at(glm::vec3 position);
  bool on_mesh() const;
  // Walking with the crowd's light work, far from the player (see NavSystem::set_focus); false off the mesh
  // and when no focus is set.
  bool far() const { return crowd_ && id_ && crowd_->far(id_); }

  void on_enable() override;
  void on_disable() override;

  // Used by NavSystem.
  NavAgentParams params() const;
  void attach_to_crowd(NavCrowd* crowd, NavAgentId id);
  NavAgentId crowd_id() const { return id_; }
  void push_to_crowd();            // fields and transform moves, before the crowd steps
  void pull_from_crowd(float dt);  // position and heading, after it

 private:
  NavCrowd* crowd_ = nullptr;
  NavAgentId id_;
  NavSystem* system_ = nullptr;
  NavAgentParams applied_;
  glm::vec3 written_position_{};
  glm::vec3 pulled_position_{std::numeric_limits<float>::quiet_NaN()};  // the crowd's, when last written
};

}  // namespace engine
