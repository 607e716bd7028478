#pragma once
// VehicleSelectionManager: the vehicle selection screen. Pages through the vehicles one at a time, shows the
// shown one's price, unlocks a locked one with coins, and hands the chosen one to the gameplay scene under
// "VehicleNumber" on the way to level selection.
#include <cstdint>
#include <vector>

#include "engine/scene/component.h"

namespace engine {
class Text;
}

namespace game {

class VehicleStats;

class VehicleSelectionManager : public engine::Component {
  MALLCART_COMPONENT(VehicleSelectionManager)
 public:
  static inline engine::Ref<VehicleSelectionManager> instance;

  // In browsing order; each carries a VehicleStats and its first child is its lock marker. The scene starts
  // with the first one active and the others inactive.
  std::vector<engine::Ref<engine::SceneObject>> Vehicles;
  engine::Ref<engine::SceneObject> Canvas;
  engine::Ref<engine::SceneObject> LeftArrow;
  engine::Ref<engine::SceneObject> LockImage;
  engine::Ref<engine::SceneObject> BuyBtn;
  engine::Ref<engine::SceneObject> BuyConfirmationDg;
  engine::Ref<engine::SceneObject> DoNotHavEnoughDg;
  // Optional: the confirmation's line that states what the unlock costs, written when it opens.
  engine::Ref<engine::Text> BuyPriceText;
  engine::Ref<engine::Text> vehicleVirtualEconText;
  engine::Ref<engine::Text> GameEconomyText;
  std::vector<std::int32_t> VehicleVirtualPrices;  // the price shown for each position of Vehicles
  std::int32_t vehicleCount = 0;                   // position of the shown vehicle
  std::int32_t GameEconomy = 0;                    // the balance read when the screen opened

  void on_create() override;
  void on_first_frame() override;

  void OnLeftArrow();
  void OnRightArrow();
  void OnVehicleSelect();
  void OnBuyButton();
  void OnLaterConfirmDgPress();
  void OnUnlockThroughVirtualCurr();
  void OnBack();

  // The VehicleStats of the shown vehicle, or nullptr.
  VehicleStats* shown() const;

 private:
  void show_vehicle(std::int32_t position);
  // The loading screen of the next scene is drawn over the 3D vehicle view.
  void draw_canvas_over_vehicles();
};

}  // namespace game
