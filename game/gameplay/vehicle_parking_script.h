#pragma once
// VehicleParkingScript: a parking point. While the player's vehicle is inside its trigger volume and the
// parking button was pressed, the button's fill grows by 0.01 per physics step; when full the player is paid
// and the objective completes ("Untagged") or the shopper wait starts ("ShoppingNow"). A point pays once per
// visit: again only after the vehicle has left it or the point was activated again.
#include "engine/scene/component.h"

namespace game {

class VehicleParkingScript : public engine::Component {
  MALLCART_COMPONENT(VehicleParkingScript)
 public:
  static constexpr float kFillPerStep = 0.01f;

  void on_enable() override;
  void on_sensor_enter(engine::SceneObject& other) override;
  void on_sensor_stay(engine::SceneObject& other) override;
  void on_sensor_exit(engine::SceneObject& other) override;

  engine::Sequence TimeForPassengerComeback();

  bool paid() const { return paid_; }

 private:
  // Adds one step of fill; true when it has just become full.
  bool grow_fill();
  void Pay();

  int gameEconomyRuntime = 0;
  bool paid_ = false;
};

}  // namespace game
