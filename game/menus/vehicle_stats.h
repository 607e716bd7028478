#pragma once
// VehicleStats: one vehicle of the selection screen, its number, price and saved unlock key. Its lock state
// is evaluated from the key every time its object is activated; the vehicle named "1" is always open.
#include <cstdint>
#include <string>

#include "engine/scene/component.h"

namespace game {

class VehicleStats : public engine::Component {
  MALLCART_COMPONENT(VehicleStats)
 public:
  static constexpr const char* kFreeVehicleName = "1";

  std::int32_t vehicNumber = 0;       // from 1; the gameplay scene drives its vehicle vehicNumber - 1
  std::string VehiclePlayerPrefName;  // saved key of the unlocked flag ("Cart_1" .. "Cart_4")
  bool isVehicleLock = false;         // as last evaluated
  std::int32_t VehicleVirtualPriceGameCurr = 0;  // coins charged for the unlock
  std::string VehicleName;
  engine::Ref<engine::SceneObject> LockImage;
  engine::Ref<engine::SceneObject> BuyBtn;
  engine::Ref<engine::SceneObject> VirtualPriceImg;

  void on_enable() override;
  // Shows or hides the vehicle's own lock marker (its first child), the lock image, the unlock button and
  // the price badge together.
  void isVehicleLocked(bool isLocked);
  void evaluate_lock();
};

}  // namespace game
