/*
 * Drives the vehicle selection screen around one position, vehicleCount: the arrows move it
 * through show_vehicle(), and shown() turns it into the VehicleStats that selecting and buying
 * work on. Buying goes from OnBuyButton(), which asks, to OnUnlockThroughVirtualCurr(), which
 * checks, saves and reloads the scene. Leaving in either direction first switches the canvas to
 * screen space and then loads the next scene.
 */
#include "game/menus/vehicle_selection_manager.h"

#include "engine/scene/world.h"
#include "engine/ui/canvas.h"
#include "engine/ui/text.h"
#include "game/core/saved.h"
#include "game/core/saved_keys.h"
#include "game/core/scene_names.h"
#include "game/menus/menu_calls.h"
#include "game/menus/vehicle_stats.h"

namespace game {

void VehicleSelectionManager::on_create() {
  world().set_time_scale(1.0);
  claim_single_instance(instance);
}

void VehicleSelectionManager::on_first_frame() {
  GameEconomy = saved::get(world(), keys::kGameEconomy);
  show_number(GameEconomyText, GameEconomy);
  request_banner(world());
  request_interstitial(world());
}

VehicleStats* VehicleSelectionManager::shown() const {
  // The position can be set from the scene, so it is checked before use; an empty list gives
  // nullptr too.
  if (vehicleCount < 0 || vehicleCount >= static_cast<std::int32_t>(Vehicles.size())) return nullptr;
  const auto& vehicle = Vehicles[static_cast<std::size_t>(vehicleCount)];
  return vehicle ? vehicle->find_component<VehicleStats>() : nullptr;
}

void VehicleSelectionManager::show_vehicle(std::int32_t position) {
  // Callers must have checked that both the old and the new position lie within Vehicles, as
  // neither is checked here.
  set_active(Vehicles[static_cast<std::size_t>(vehicleCount)], false);
  vehicleCount = position;
  // Activation evaluates the vehicle's lock.
  set_active(Vehicles[static_cast<std::size_t>(vehicleCount)], true);
  // This is the price on display only; the unlock charges the one in VehicleStats. If the list is
  // too short, the previous price stays on screen.
  if (static_cast<std::size_t>(vehicleCount) < VehicleVirtualPrices.size())
    show_number(vehicleVirtualEconText, VehicleVirtualPrices[static_cast<std::size_t>(vehicleCount)]);
  // Has to follow the activation above, which brings isVehicleLock up to date.
  if (VehicleStats* stats = shown()) set_active(BuyBtn, stats->isVehicleLock);
}

void VehicleSelectionManager::OnLeftArrow() {
  if (vehicleCount <= 0 || vehicleCount >= static_cast<std::int32_t>(Vehicles.size())) return;
  show_vehicle(vehicleCount - 1);
}

void VehicleSelectionManager::OnRightArrow() {
  // With four vehicles, position 3 is the last and stops here, since 3 >= 4 - 1. An empty list
  // stops here as well.
  if (vehicleCount < 0 || vehicleCount >= static_cast<std::int32_t>(Vehicles.size()) - 1) return;
  set_active(LeftArrow, true);
  show_vehicle(vehicleCount + 1);
}

void VehicleSelectionManager::OnVehicleSelect() {
  VehicleStats* stats = shown();
  if (!stats) return;
  engine::SceneObject& vehicle = stats->object();
  const bool marker_shown = vehicle.child_count() > 0 && vehicle.child(0)->active_in_tree();
  // Refused only when the vehicle's own marker and the shared lock image are both showing.
  if (marker_shown && LockImage && LockImage->active_in_tree()) return;
  // Saved before the load is started, because the number reaches the later scenes through the
  // saved value.
  saved::set(world(), keys::kVehicleNumber, stats->vehicNumber);
  draw_canvas_over_vehicles();
  load_level(world(), scenes::kLevelSelection);
  world().log("VehicleSelected = " + std::to_string(saved::get(world(), keys::kVehicleNumber)));
}

void VehicleSelectionManager::draw_canvas_over_vehicles() {
  if (!Canvas) return;
  if (auto* canvas = Canvas->find_component<engine::Canvas>()) canvas->space = engine::UiSpace::screen;
}

void VehicleSelectionManager::OnBuyButton() {
  // The price charged is the vehicle's own, so that is the one the player is asked to agree to.
  if (BuyPriceText)
    if (const VehicleStats* stats = shown())
      BuyPriceText->set_text("It costs " + std::to_string(stats->VehicleVirtualPriceGameCurr) + " coins; you have " +
                             std::to_string(saved::get(world(), keys::kGameEconomy)) + ".");
  set_active(BuyConfirmationDg, true);
}
void VehicleSelectionManager::OnLaterConfirmDgPress() { set_active(BuyConfirmationDg, false); }

void VehicleSelectionManager::OnUnlockThroughVirtualCurr() {
  VehicleStats* stats = shown();
  if (!stats) return;
  const std::int32_t price = stats->VehicleVirtualPriceGameCurr;
  const std::string& key = stats->VehiclePlayerPrefName;
  // The confirmation dialog stays tappable until the reload replaces the screen: a vehicle that is already
  // open is never paid for again.
  if (saved::get(world(), key) != 0) return;
  if (price < 0) {
    world().log("VehicleSelectionManager: " + key + " has a negative price; not unlocked");
    return;
  }
  // Read afresh rather than taken from GameEconomy, which dates from the opening of the screen.
  const std::int32_t balance = saved::get(world(), keys::kGameEconomy);
  // An exact balance is enough: 200 coins against a price of 200 leave 0.
  if (balance < price) {
    set_active(DoNotHavEnoughDg, true);
    return;
  }
  const std::int32_t remaining = balance - price;  // >= 0: balance >= price >= 0
  // The vehicle is saved before the coins: a game killed between the two writes leaves the player with the
  // vehicle and the coins rather than with neither.
  saved::set(world(), key, 1);
  // Handed the coins left, not the price: 500 coins and a price of 200 give 300.
  saved::spend(world(), keys::kGameEconomy, remaining);
  show_number(GameEconomyText, remaining);
  // The reloaded screen reads the flag and the balance again, so the vehicle comes up unlocked.
  world().load_scene_in_background(scenes::kVehicleSelection);
}

void VehicleSelectionManager::OnBack() {
  draw_canvas_over_vehicles();
  load_level(world(), scenes::kMainMenu);
}

}  // namespace game
