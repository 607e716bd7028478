/*
 * Turns the sensor events of the player's vehicle into runs of the bound calls. Entering and
 * leaving reset the held time, each step inside adds to it, and reach is the single gate to the
 * calls, with fired_ as its latch.
 */
#include "game/template/player_zone_script.h"

#include <algorithm>

#include "engine/scene/world.h"
#include "engine/ui/ui_image.h"

namespace game {

void PlayerZoneScript::on_enable() {
  inside_ = false;
  held_ = 0.0f;
  fired_ = false;
}

void PlayerZoneScript::on_disable() {
  // Hides a display that an interrupted hold would otherwise leave on screen.
  if (inside_) show_progress(false);
  inside_ = false;
}

void PlayerZoneScript::show_progress(bool shown) {
  if (holdSeconds <= 0.0f) return;
  if (progressDisplay) progressDisplay->set_active(shown);
  if (progressFill) progressFill->set_fill(hold_progress());
}

bool PlayerZoneScript::is_player(const engine::SceneObject& other) const {
  for (const engine::SceneObject* o = &other; o; o = o->parent())
    if (o->has_tag(playerTag)) return true;
  return false;
}

void PlayerZoneScript::reach() {
  if (fired_ && !repeat) return;
  fired_ = true;
  engine::invoke_calls(world(), onReached);
}

void PlayerZoneScript::on_sensor_enter(engine::SceneObject& other) {
  if (!is_player(other)) return;
  inside_ = true;
  held_ = 0.0f;
  if (holdSeconds <= 0.0f) reach();
}

void PlayerZoneScript::on_sensor_stay(engine::SceneObject& other) {
  if (!is_player(other) || holdSeconds <= 0.0f || (fired_ && !repeat)) return;
  inside_ = true;
  held_ += static_cast<float>(world().clock().physics_step_seconds());
  // The tolerance absorbs rounding in the summed steps: fifty steps of 0.02 can add up to slightly
  // less than a hold of 1 second.
  if (held_ + 1e-4f >= holdSeconds) {
    held_ = 0.0f;
    reach();
    show_progress(false);
    return;
  }
  show_progress(true);
}

void PlayerZoneScript::on_sensor_exit(engine::SceneObject& other) {
  if (!is_player(other)) return;
  inside_ = false;
  held_ = 0.0f;
  show_progress(false);
  // Leaving re-arms a repeating zone; a one-time zone stays fired until on_enable.
  if (repeat) fired_ = false;
}

float PlayerZoneScript::hold_progress() const {
  if (fired_) return 1.0f;
  if (holdSeconds <= 0.0f) return 0.0f;
  return std::clamp(held_ / holdSeconds, 0.0f, 1.0f);
}

}  // namespace game
