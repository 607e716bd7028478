#include "game/gameplay/level_report.h"

#include "engine/scene/world.h"
#include "game/gameplay/game_manager.h"
#include "game/gameplay/timer.h"
#include "game/gameplay/ui_manager.h"

namespace game {

std::string level_result(engine::World&) {
  UIManager* ui = UIManager::instance.get();
  switch (ui ? ui->result() : LevelResult::None) {
    case LevelResult::Complete: return "complete";
    case LevelResult::Failed: return "failed";
    case LevelResult::TimeUp: return "timeup";
    case LevelResult::None: break;
  }
  return "";
}

nlohmann::json level_report(engine::World& world) {
  GameManager* manager = GameManager::instance.get();
  std::string result = level_result(world);
  nlohmann::json level;
  level["number"] = manager ? manager->currentLevel : 0;
  level["result"] = result.empty() ? "none" : result;
  level["objectives_done"] = manager ? manager->objectiveCount : 0;
  level["objectives_total"] = manager ? static_cast<int>(manager->levelObj.size()) : 0;
  Timer* timer = manager ? manager->timerRef.get() : nullptr;
  level["timer_seconds_left"] = timer ? nlohmann::json(timer->timeLeft) : nlohmann::json(nullptr);
  level["civilian_hits"] = manager ? manager->civilianDeathCount : 0;
  return level;
}

}  // namespace game
