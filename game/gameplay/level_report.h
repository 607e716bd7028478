#pragma once
// What a headless run reports about the level in play.
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

namespace engine {
class World;
}

namespace game {

// {"number", "result": "complete"|"failed"|"timeup"|"none", "objectives_done", "objectives_total",
//  "timer_seconds_left", "civilian_hits", "best", "analytics", "ads"}; number 0 and result "none" outside a
// gameplay scene. `best` is null until a completion kept a time, then {"time_key", "stars_key", "run_ms",
// "run_stars", "previous_ms" (0: none), "best_ms", "best_stars", "new_best"}. `analytics` keeps the
// progression events of `analytics_lines` ({status, name}, in order); `ads` keeps the advert requests and
// shows of `ad_lines` (load and show calls, in order).
nlohmann::json level_report(engine::World& world, const nlohmann::json& analytics_lines,
                            const nlohmann::json& ad_lines);

// "complete", "failed" or "timeup" once the level of the current scene has shown its result, else "".
std::string level_result(engine::World& world);

}  // namespace game
