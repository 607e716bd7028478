/*
 * Runs the level menu on one saved number, the count of open levels. The first frame turns that
 * count into hidden lock overlays, and from then on the overlays decide whether a press is
 * accepted. An accepted press goes through OnLevelSelect, a short delay, PlayCall and OnPlay, with
 * lastno carrying the chosen level between them. The arrows start a sequence that moves the panel
 * over several frames.
 */
#include "game/menus/level_selection_controller_script.h"

#include <algorithm>

#include "engine/scene/world.h"
#include "engine/ui/text.h"
#include "engine/ui/ui_rect.h"
#include "game/core/saved.h"
#include "game/core/saved_keys.h"
#include "game/core/scene_names.h"
#include "game/menus/menu_calls.h"

namespace game {

namespace {
// Gives null for an empty reference or a button with fewer than two children; level_locked then
// reports such a button as open.
engine::SceneObject* lock_overlay(const engine::Ref<engine::SceneObject>& button) {
  return button && button->child_count() > 1 ? button->child(1) : nullptr;
}
}  // namespace

void LevelSelectionControllerScript::on_create() {
  world().set_time_scale(1.0);
  if (!claim_single_instance(instance)) return;
  take_rect();
}

void LevelSelectionControllerScript::take_rect() {
  objRectTransform = MainScrollScreen ? MainScrollScreen->find_component<engine::UiRect>() : nullptr;
}

void LevelSelectionControllerScript::on_first_frame() {
  lastno = 0;
  std::int32_t n = saved::get(world(), keys::kUnlockLevels);
  if (n == 0) {
    saved::set(world(), keys::kUnlockLevels, 1);
    world().log("no = 1");
    n = 1;
  }
  // The saved count may exceed the buttons present: 12 saved with 10 buttons opens indices 0 to 9.
  const std::int32_t open = std::min<std::int32_t>(n, static_cast<std::int32_t>(Levels.size()));
  for (std::int32_t i = 0; i < open; ++i)
    if (engine::SceneObject* overlay = lock_overlay(Levels[static_cast<std::size_t>(i)]))
      overlay->set_active(false);
  gameCurrency = saved::get(world(), keys::kGameEconomy);
  show_number(GamePointsText, gameCurrency);
  world().log("UnlockLevelsFromLevelSelectn = " + std::to_string(saved::get(world(), keys::kUnlockLevels)));
  request_banner(world());
}

bool LevelSelectionControllerScript::level_locked(int no) const {
  if (no < 1 || no > static_cast<int>(Levels.size())) return true;
  const engine::SceneObject* overlay = lock_overlay(Levels[static_cast<std::size_t>(no - 1)]);
  return overlay && overlay->active_in_tree();
}

void LevelSelectionControllerScript::OnLevelSelect(int no) {
  // A number without a button (a miswired binding) is never started.
  if (level_locked(no)) return;
  lastno = no;
  call_later("PlayCall", kPlayDelay);
}

void LevelSelectionControllerScript::PlayCall() { OnPlay(); }

void LevelSelectionControllerScript::OnPlay() {
  if (lastno != 0) {
    // Stored before the scene change begins, so the number is in place when the next scene runs.
    saved::set(world(), keys::kLevelNumber, lastno);
    begin_loading(world(), scenes::kGamePlay);
  }
  request_interstitial(world());
}

void LevelSelectionControllerScript::OnBack() { begin_loading(world(), scenes::kVehicleSelection); }

void LevelSelectionControllerScript::unLockNectLevel() {
  const std::int32_t n = saved::get(world(), keys::kUnlockLevels);
  if (n > kLastLevelToAdvance) return;
  // The count doubles as the zero-based index of the next button: with 3 levels open, Levels[3] is
  // level 4, and 4 is saved below.
  if (n >= 0 && n < static_cast<std::int32_t>(Levels.size()))
    if (engine::SceneObject* overlay = lock_overlay(Levels[static_cast<std::size_t>(n)]))
      overlay->set_active(false);
  saved::set(world(), keys::kUnlockLevels, n + 1);
}

void LevelSelectionControllerScript::scroll(float step) {
  const glm::vec2 from = objRectTransform->offset;
  start_sequence(Move(objRectTransform, from, {from.x + step, from.y}, kScrollSeconds));
}

void LevelSelectionControllerScript::OnLeftArrowClick() {
  take_rect();
  if (!objRectTransform || objRectTransform->offset.x > kScrollBound) return;
  scroll(-kScrollStep);
}

void LevelSelectionControllerScript::OnRightArrowClick() {
  take_rect();
  if (!objRectTransform || objRectTransform->offset.x < -kScrollBound) return;
  scroll(kScrollStep);
}

// The arguments are held by value because the sequence goes on after the click handler has
// returned. Each step is linear: 0.35 s into 0.7 s gives fraction 0.5, so a move from 0 to 750
// stands at 375. A duration of 0 skips the loop, and with it the division, and places the panel at
// once.
engine::Sequence LevelSelectionControllerScript::Move(engine::Ref<engine::UiRect> obj, glm::vec2 oldValue,
                                                      glm::vec2 newValue, float duration) {
  double t = 0.0;
  while (t < duration) {
    // The panel may have gone while the sequence waited for the next frame.
    if (!obj) co_return;
    const float fraction = std::clamp(static_cast<float>(t / duration), 0.0f, 1.0f);
    obj->offset.x = oldValue.x + (newValue.x - oldValue.x) * fraction;
    co_await engine::next_frame();
    t += world().clock().delta;
  }
  // The last step inside the loop falls short of the target, so the exact end is written here.
  if (obj) obj->offset = newValue;
}

}  // namespace game
