/*
 * Fills the HUD and dialog texts by polling the level's objects on each frame, so nothing has to
 * report a change to it. Without a GameManager it leaves the texts as they are. The instruction is
 * remembered by leg and written once, while the other lines are written again on each pass. The
 * record line is built by a helper from the outcome that UIManager holds.
 */
#include "game/gameplay/play_status_display.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "engine/scene/world.h"
#include "engine/ui/text.h"
#include "game/core/saved.h"
#include "game/core/saved_keys.h"
#include "game/gameplay/game_manager.h"
#include "game/gameplay/level_stats.h"
#include "game/gameplay/timer.h"
#include "game/gameplay/ui_manager.h"
#include "packages/vehicle/vehicle_controller.h"

namespace game {

std::string minutes_and_seconds(float seconds) {
  // Rounding comes before the split into minutes, so 59.6 becomes 60 and reads 01:00, not 00:60.
  const int whole = std::max(0, static_cast<int>(std::lround(seconds)));
  char out[16];
  std::snprintf(out, sizeof out, "%02d:%02d", whole / 60, whole % 60);
  return out;
}

void PlayStatusDisplay::on_frame() {
  GameManager* manager = GameManager::instance.get();
  if (!manager) return;
  if (levelText) levelText->set_text("Level " + std::to_string(manager->currentLevel));
  LevelStats* stats = manager->levelStats.get();
  // The line changes when a leg's instruction is given, that is when the briefing after its cut-scene opens.
  if (objectiveText && stats && manager->objectiveCount != shown_objective_) {
    const int n = manager->objectiveCount;
    // Leg n uses entry n - 1, since leg 0 has the mission text. If either list is too short, the
    // old text stays and shown_objective_ does not move, so the next frame tries again.
    const bool briefed = n == 0 || (n - 1 < static_cast<int>(stats->inLevelsObjectives.size()) &&
                                    manager->levelObj.size() > static_cast<std::size_t>(n));
    if (briefed) {
      objectiveText->set_text(n == 0 ? stats->missionText : stats->inLevelsObjectives[static_cast<std::size_t>(n - 1)]);
      shown_objective_ = n;
    }
  }
  if (speedText)
    if (engine::SceneObject* cart = manager->VehicleToDrive.get())
      if (auto* controller = cart->find_component<pkg::VehicleController>())
        speedText->set_text(std::to_string(static_cast<int>(std::lround(controller->speed_kmh()))) + " km/h");
  if (resultText && stats) {
    const Timer* timer = manager->timerRef.get();
    // With 90 seconds allowed and 49 left this gives 41. A clock below 0 counts as 0, so the
    // result cannot exceed the allowance.
    const float used = timer ? stats->time - std::max(timer->timeLeft, 0.0f) : 0.0f;
    // GameEconomy of the manager is the balance as the level began.
    const int earned = saved::get(world(), keys::kGameEconomy) - manager->GameEconomy;
    resultText->set_text("Coins earned: " + std::to_string(earned) + "\nTime used: " + minutes_and_seconds(used));
  }
  if (recordText) recordText->set_text(record_line());
}

std::string PlayStatusDisplay::record_line() const {
  const UIManager* ui = UIManager::instance.get();
  if (!ui || !ui->best_record()) return "";
  const best::Outcome& o = *ui->best_record();
  std::string line = best::stars_text(o.run.stars) + (o.new_best ? "  New best!" : "") + "\nThis run " +
                     best::clock_text(o.run.ms);
  // A first record has no earlier run to compare with, so it gets neither ending.
  if (o.new_best && o.previous.exists()) line += " \u00b7 before " + best::clock_text(o.previous.ms);
  if (!o.new_best) line += " \u00b7 best " + best::clock_text(o.best.ms);
  return line;
}

}  // namespace game
