#pragma once
// VehicleDetectorScript: a standing civilian starts walking when the player's vehicle comes to rest next to
// it (the vehicle is kinematic while it is held at a parking point), and stands idle again a few seconds of
// real time later.
#include "engine/scene/component.h"

namespace game {

class VehicleDetectorScript : public engine::Component {
  MALLCART_COMPONENT(VehicleDetectorScript)
 public:
  float timeToStopInIdle = 3.0f;  // [s] of real time

  engine::Sequence FromWalkToIdle();

  void on_sensor_enter(engine::SceneObject& other) override;

 private:
  void set_root_trigger(const char* trigger);
};

}  // namespace game
