#include "game/gameplay/vehicle_parking_script.h"

#include "engine/physics/rigid_body.h"
#include "engine/scene/world.h"
#include "engine/ui/text.h"
#include "game/core/saved.h"
#include "game/core/saved_keys.h"
#include "game/gameplay/game_manager.h"
#include "game/gameplay/level_data.h"
#include "game/gameplay/ui_helpers.h"
#include "game/gameplay/ui_manager.h"

namespace game {

namespace {
constexpr std::string_view kPlayerTag = "VehiclePlayer";
}

void VehicleParkingScript::on_enable() { paid_ = false; }

void VehicleParkingScript::on_sensor_enter(engine::SceneObject& other) {
  if (!other.has_tag(kPlayerTag)) return;
  if (UIManager* ui = UIManager::instance.get()) set_active(ui->ParkingBtn, true);
}

bool VehicleParkingScript::grow_fill() {
  UIManager* ui = UIManager::instance.get();
  engine::UiImage* fill = ui ? first_child_fill(ui->ParkingBtn) : nullptr;
  if (!fill) return false;
  fill->set_fill(fill->fill() + kFillPerStep);
  return fill->fill() == 1.0f;
}

void VehicleParkingScript::on_sensor_stay(engine::SceneObject& other) {
  GameManager* manager = GameManager::instance.get();
  if (!manager || !other.has_tag(kPlayerTag) || !manager->isParking) return;
  if (paid_) {
    // A press while this point has paid (the shopper wait still running) parks nothing; left standing it
    // would fill the next stop without a press of its own.
    manager->isParking = false;
    return;
  }
  const bool ordinary = object().has_tag("Untagged");
  const bool shopping = object().has_tag("ShoppingNow");
  if (!ordinary && !shopping) return;
  if (!grow_fill()) return;
  Pay();
  if (ordinary)
    manager->UpdateObjectiveWithAnim();
  else
    start_sequence(TimeForPassengerComeback());
}

void VehicleParkingScript::Pay() {
  paid_ = true;
  GameManager& manager = *GameManager::instance;
  manager.isParking = false;
  if (engine::SceneObject* vehicle = manager.saved_vehicle())
    if (auto* body = vehicle->find_component<engine::RigidBody>()) body->set_kinematic(true);
  gameEconomyRuntime = saved::get(world(), keys::kGameEconomy);
  gameEconomyRuntime += manager.OnParkingPoints;
  saved::set(world(), keys::kGameEconomy, gameEconomyRuntime);
  UIManager* ui = UIManager::instance.get();
  if (ui && ui->GameEconomyText)
    ui->GameEconomyText->set_text(std::to_string(saved::get(world(), keys::kGameEconomy)));
}

void VehicleParkingScript::on_sensor_exit(engine::SceneObject& other) {
  // The chain deactivates a completed point with the vehicle still inside; that is no departure, and the
  // full fill stays on screen until the cut-scene that follows ends.
  if (!object().active_in_tree()) return;
  if (!other.has_tag(kPlayerTag)) return;
  paid_ = false;
  if (GameManager* manager = GameManager::instance.get()) manager->isParking = false;
  if (UIManager* ui = UIManager::instance.get()) {
    if (engine::UiImage* fill = first_child_fill(ui->ParkingBtn)) fill->set_fill(0.0f);
    set_active(ui->ParkingBtn, false);
  }
}

engine::Sequence VehicleParkingScript::TimeForPassengerComeback() {
  // A zero wait still lands in the next frame: the shopper wait indicator shows the frame after payment,
  // outside the physics callback that paid.
  co_await engine::real_seconds(0.0);
  if (UIManager* ui = UIManager::instance.get()) set_active(ui->TimeCheckerImg, true);
}

}  // namespace game
