#pragma once
namespace app {
class GameRuntime;
// Plays the game in a desktop window until it is closed or the game quits. Returns the exit code.
int run_window(GameRuntime& runtime);
}  // namespace app
