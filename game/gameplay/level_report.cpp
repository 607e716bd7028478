/*
 * Gathers the state of the level in play into one JSON object. Counts and the clock come from
 * GameManager, the result and the best record from UIManager, and the analytics and advert lists
 * are filtered from lines the caller passes in. Either instance may be missing; the affected
 * fields then take neutral values, so the keys stay the same.
 */
#include "game/gameplay/level_report.h"

#include "engine/scene/world.h"
#include "game/gameplay/game_manager.h"
#include "game/gameplay/timer.h"
#include "game/gameplay/ui_manager.h"

namespace game {

namespace {

nlohmann::json progression_events(const nlohmann::json& lines) {
  nlohmann::json events = nlohmann::json::array();
  // Input that is not an array counts as no lines.
  if (!lines.is_array()) return events;
  // A line without a type reads as "" and is skipped; a missing status or name is reported as "".
  for (const auto& line : lines)
    if (line.value("type", "") == "progression")
      events.push_back({{"status", line.value("status", "")}, {"name", line.value("name", "")}});
  return events;
}

nlohmann::json advert_requests(const nlohmann::json& lines) {
  nlohmann::json calls = nlohmann::json::array();
  if (!lines.is_array()) return calls;
  for (const auto& line : lines) {
    const std::string call = line.value("call", "");
    // Other calls are dropped, and a "load" is reported below as a "request".
    if (call != "load" && call != "show") continue;
    nlohmann::json entry = {{"call", call == "load" ? "request" : "show"}, {"kind", line.value("kind", "")}};
    // Copied only when present, so a reader must expect entries without a result.
    if (line.contains("result")) entry["result"] = line["result"];
    calls.push_back(std::move(entry));
  }
  return calls;
}

}  // namespace

std::string level_result(engine::World&) {
  UIManager* ui = UIManager::instance.get();
  // No UIManager reads the same as no result yet: both return "".
  switch (ui ? ui->result() : LevelResult::None) {
    case LevelResult::Complete: return "complete";
    case LevelResult::Failed: return "failed";
    case LevelResult::TimeUp: return "timeup";
    case LevelResult::None: break;
  }
  return "";
}

nlohmann::json level_report(engine::World& world, const nlohmann::json& analytics_lines,
                            const nlohmann::json& ad_lines) {
  GameManager* manager = GameManager::instance.get();
  std::string result = level_result(world);
  nlohmann::json level;
  level["number"] = manager ? manager->currentLevel : 0;
  // level_result gives "" for no result, while the report spells it "none".
  level["result"] = result.empty() ? "none" : result;
  level["objectives_done"] = manager ? manager->objectiveCount : 0;
  level["objectives_total"] = manager ? static_cast<int>(manager->levelObj.size()) : 0;
  Timer* timer = manager ? manager->timerRef.get() : nullptr;
  // Null rather than 0 when there is no timer, since 0 would read as time run out.
  level["timer_seconds_left"] = timer ? nlohmann::json(timer->timeLeft) : nlohmann::json(nullptr);
  // The reported hits are the manager's civilianDeathCount, not its civilianHitCount.
  level["civilian_hits"] = manager ? manager->civilianDeathCount : 0;
  level["best"] = nullptr;
  if (UIManager* ui = UIManager::instance.get(); ui && ui->best_record()) {
    const best::Outcome& o = *ui->best_record();
    level["best"] = {{"time_key", best::time_key(o.level, o.cart)},
                     {"stars_key", best::stars_key(o.level, o.cart)},
                     {"run_ms", o.run.ms},
                     {"run_stars", o.run.stars},
                     {"previous_ms", o.previous.ms},
                     {"best_ms", o.best.ms},
                     {"best_stars", o.best.stars},
                     {"new_best", o.new_best}};
  }
  level["analytics"] = progression_events(analytics_lines);
  level["ads"] = advert_requests(ad_lines);
  return level;
}

}  // namespace game
