#include "packages/vehicle/register_vehicle_components.h"

#include "engine/behaviour/registry.h"
#include "packages/vehicle/vehicle_camera.h"
#include "packages/vehicle/vehicle_controller.h"

namespace pkg {

void register_vehicle_components(engine::ComponentRegistry& registry) {
  using VC = VehicleController;
  registry.add<VC>("VehicleController")
      .field("maxSpeed", &VC::maxSpeed)
      .field("reverseSpeed", &VC::reverseSpeed)
      .field("acceleration", &VC::acceleration)
      .field("brakeForce", &VC::brakeForce)
      .field("coastDeceleration", &VC::coastDeceleration)
      .field("steerAngle", &VC::steerAngle)
      .field("steerSpeed", &VC::steerSpeed)
      .field("turnRate", &VC::turnRate)
      .field("wheelBase", &VC::wheelBase)
      .field("grip", &VC::grip)
      .field("handbrakeGrip", &VC::handbrakeGrip)
      .field("rideHeight", &VC::rideHeight)
      .field("groundProbe", &VC::groundProbe)
      .field("groundDistance", &VC::groundDistance)
      .field("controlsEnabled", &VC::controlsEnabled)
      .field("keepUpright", &VC::keepUpright)
      .op("set_throttle_pressed", &VC::set_throttle_pressed)
      .op("set_reverse_pressed", &VC::set_reverse_pressed)
      .op("set_brake_pressed", &VC::set_brake_pressed)
      .op("set_left_pressed", &VC::set_left_pressed)
      .op("set_right_pressed", &VC::set_right_pressed)
      .op("set_handbrake", &VC::set_handbrake)
      .op("clear_input", &VC::clear_input);
  registry.add<VehicleCamera>("VehicleCamera")
      .field("target", &VehicleCamera::target)
      .field("distance", &VehicleCamera::distance)
      .field("height", &VehicleCamera::height)
      .field("damping", &VehicleCamera::damping)
      .field("lookAhead", &VehicleCamera::lookAhead);
}

}  // namespace pkg
