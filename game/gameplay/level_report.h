#pragma once
// What a headless run reports about the level in play.
#include <nlohmann/json.hpp>
#include <string>

namespace engine {
class World;
}

namespace game {

// {"number", "result": "complete"|"failed"|"timeup"|"none", "objectives_done", "objectives_total",
//  "timer_seconds_left", "civilian_hits"}; number 0 and result "none" outside a gameplay scene.
nlohmann::json level_report(engine::World& world);

// "complete", "failed" or "timeup" once the level of the current scene has shown its result, else "".
std::string level_result(engine::World& world);

}  // namespace game
