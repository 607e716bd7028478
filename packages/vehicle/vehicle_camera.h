#pragma once
// VehicleCamera: the follow camera. After every frame it moves its own object toward a point behind and above
// its target cart (behind the cart's heading in the ground plane) and turns it to look at a point a little ahead
// of the cart. The drawing side puts its camera on the same object; this component only moves the transform.
//
// The approach is smoothed by `damping`: the camera closes that share of the remaining gap per second,
// frame-rate independent, on game time (a paused game holds the camera still). A new target is taken at once:
// the first frame after set_target puts the camera straight behind it. Nothing solid stays between the cart
// and the camera: a wall behind the cart pulls the camera in front of it.
#include <glm/glm.hpp>

#include "engine/base/ref.h"
#include "engine/scene/component.h"
#include "packages/vehicle/vehicle_controller.h"

namespace pkg {

class VehicleCamera : public engine::Component {
  MALLCART_COMPONENT(VehicleCamera)
 public:
  engine::Ref<VehicleController> target;
  float distance = 6.0f;   // [m] behind the target, in the ground plane [Limit: >= 0]
  float height = 2.5f;     // [m] above the target's origin
  float damping = 5.0f;    // [1/s] how fast the camera closes the gap; 0 or less follows rigidly
  float look_ahead = 2.0f;  // [m] ahead of the target, along its heading, where the camera looks
  // [m] the room kept between the camera and a wall, pillar or door between it and the cart; 0 or less lets
  // the camera pass through them.
  float clearance = 0.35f;
  // Not a scene field: the player's camera choice. The high view stands further back and well above the
  // cart, looking down on it, so more of the way ahead shows over the cart.
  bool high_view = false;

  void set_target(VehicleController* vehicle);

  // Where the camera heads for, and what it looks at, for the target's current pose.
  glm::vec3 desired_position() const;
  glm::vec3 look_point() const;

  void on_after_frame() override;

 private:
  glm::vec3 flat_heading() const;
  float view_distance() const;  // distance and height of the chosen view
  float view_height() const;
  // Pulls the camera in towards the cart when something solid stands between them.
  void keep_in_view(const VehicleController& followed);
  engine::Ref<VehicleController> snapped_to_;  // the target the camera last jumped to
};

}  // namespace pkg
