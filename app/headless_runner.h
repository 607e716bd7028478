#pragma once
namespace app {
class GameRuntime;
// Runs the game without a window: real time advances by exactly 1/fps per frame, so the same inputs give
// the same report. Returns the process exit code.
int run_headless(GameRuntime& runtime);
}  // namespace app
