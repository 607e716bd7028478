#pragma once
namespace app {
class GameRuntime;
// Opens the desktop window, then starts `runtime` (not yet started) and plays it until the window is closed
// or the game quits. The window comes first so that with no display its error is the one line printed,
// before the store is opened or a sound device is tried. Returns the exit code.
int run_window(GameRuntime& runtime);
}  // namespace app
