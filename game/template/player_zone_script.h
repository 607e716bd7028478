#pragma once
// PlayerZoneScript: a trigger volume of a template level that runs its bound calls when the player's vehicle
// reaches it: at once on entering (a checkpoint, a hazard) or once the vehicle has stayed inside for
// holdSeconds of game time (a parking point). Objectives bind GameManagerScript.UpdateObjective, hazards
// GameManagerScript.ReducePlayerHealth with their damage.
#include <string>
#include <vector>

#include "engine/scene/component.h"
#include "engine/ui/ui_call.h"

namespace engine {
class UiImage;
}

namespace game {

class PlayerZoneScript : public engine::Component {
  MALLCART_COMPONENT(PlayerZoneScript)
 public:
  std::string playerTag = "VehiclePlayer";  // tested on the entering object and its parents
  float holdSeconds = 0.0f;                 // 0: on entering
  bool repeat = false;                      // false: once per activation of the zone
  std::vector<engine::UiCall> onReached;
  // Optional: shown while the player holds inside a zone with a hold time, its fill growing to full.
  engine::Ref<engine::SceneObject> progressDisplay;
  engine::Ref<engine::UiImage> progressFill;

  void on_enable() override;
  void on_disable() override;
  void on_sensor_enter(engine::SceneObject& other) override;
  void on_sensor_stay(engine::SceneObject& other) override;
  void on_sensor_exit(engine::SceneObject& other) override;

  // 0..1 of the hold, for the zone's progress display.
  float hold_progress() const;
  bool reached() const { return fired_; }

 private:
  bool is_player(const engine::SceneObject& other) const;
  void reach();
  void show_progress(bool shown);

  bool inside_ = false;
  float held_ = 0.0f;  // seconds of game time inside
  bool fired_ = false;
};

}  // namespace game
