#pragma once
#include <optional>
#include <string>

#include "app/replay_file.h"

namespace app {
class GameRuntime;
// Opens the desktop window, then starts `runtime` (not yet started) and plays it until the window is closed
// or the game quits. The window comes first so that with no display its error is the one line printed,
// before the store is opened or a sound device is tried. Returns the exit code.
// With `replay`, plays that recording (see RunDriver) in the window instead of the player's input.
int run_window(GameRuntime& runtime, std::optional<replay::Replay> recording = std::nullopt,
               std::string replay_name = {});
}  // namespace app
