#pragma once
#include <optional>
#include <string>

#include "app/replay_file.h"

namespace app {
class GameRuntime;
// Runs the game without a window: real time advances by exactly 1/fps per frame, so the same inputs give
// the same report. Returns the process exit code.
// With `replay`, plays that recording instead (see RunDriver).
int run_headless(GameRuntime& runtime, std::optional<replay::Replay> recording = std::nullopt,
                 std::string replay_name = {});
}  // namespace app
