/*
 * Works out from a saved flag whether a vehicle is locked whenever its object is enabled, and
 * shows or hides the lock parts to match.
 */
#include "game/menus/vehicle_stats.h"

#include "engine/scene/world.h"
#include "game/core/saved.h"
#include "game/menus/menu_calls.h"

namespace game {

void VehicleStats::on_enable() { evaluate_lock(); }

void VehicleStats::evaluate_lock() {
  if (VehicleName == kFreeVehicleName) {
    // Setting the flag first makes the read below find this vehicle open too.
    saved::set(world(), VehiclePlayerPrefName, 1);
    isVehicleLock = false;
    set_active(LockImage, false);
  }
  isVehicleLock = saved::get(world(), VehiclePlayerPrefName) == 0;
  isVehicleLocked(isVehicleLock);
}

void VehicleStats::isVehicleLocked(bool isLocked) {
  if (object().child_count() > 0) object().child(0)->set_active(isLocked);
  set_active(LockImage, isLocked);
  set_active(BuyBtn, isLocked);
  set_active(VirtualPriceImg, isLocked);
}

}  // namespace game
