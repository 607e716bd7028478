/*
 * Ties string names to the members of the cart controller and the follow camera, on the registry
 * the caller passes in. Tuning values go in as fields and the controller's input setters as ops;
 * the camera has fields only. The values take effect later, in the controller's physics step and
 * the camera's after-frame step.
 */
#include "packages/vehicle/register_vehicle_components.h"

#include "engine/behaviour/registry.h"
#include "packages/vehicle/vehicle_camera.h"
#include "packages/vehicle/vehicle_controller.h"

namespace pkg {

void register_vehicle_components(engine::ComponentRegistry& registry) {
  using VC = VehicleController;
  // The pressed ops set flags that add up in gather_input, so throttle and reverse held together
  // give 1 - 1 = 0 and the cart coasts.
  registry.add<VC>("VehicleController")
      .field("max_speed", &VC::max_speed)
      .field("reverse_speed", &VC::reverse_speed)
      .field("acceleration", &VC::acceleration)
      .field("brake_force", &VC::brake_force)
      .field("coast_deceleration", &VC::coast_deceleration)
      .field("steer_angle", &VC::steer_angle)
      .field("steer_speed", &VC::steer_speed)
      .field("turn_rate", &VC::turn_rate)
      .field("steer_return_speed", &VC::steer_return_speed)
      .field("top_speed_turn_share", &VC::top_speed_turn_share)
      .field("turn_scrub", &VC::turn_scrub)
      .field("reverse_delay", &VC::reverse_delay)
      .field("wheel_base", &VC::wheel_base)
      .field("grip", &VC::grip)
      .field("handbrake_grip", &VC::handbrake_grip)
      .field("ride_height", &VC::ride_height)
      .field("ground_probe", &VC::ground_probe)
      .field("ground_distance", &VC::ground_distance)
      .field("controls_enabled", &VC::controls_enabled)
      .field("keep_upright", &VC::keep_upright)
      .op("set_throttle_pressed", &VC::set_throttle_pressed)
      .op("set_reverse_pressed", &VC::set_reverse_pressed)
      .op("set_brake_pressed", &VC::set_brake_pressed)
      .op("set_left_pressed", &VC::set_left_pressed)
      .op("set_right_pressed", &VC::set_right_pressed)
      .op("set_handbrake", &VC::set_handbrake)
      .op("clear_input", &VC::clear_input);
  // Writing target as a field bypasses set_target, yet the camera still jumps to a new cart,
  // because on_after_frame compares target with the cart it last snapped to.
  registry.add<VehicleCamera>("VehicleCamera")
      .field("target", &VehicleCamera::target)
      .field("distance", &VehicleCamera::distance)
      .field("height", &VehicleCamera::height)
      .field("damping", &VehicleCamera::damping)
      .field("look_ahead", &VehicleCamera::look_ahead)
      .field("clearance", &VehicleCamera::clearance);
}

}  // namespace pkg
