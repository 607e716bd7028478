#pragma once
// The JSON report a run leaves behind with --report FILE, shared by the headless and the window runner.

namespace app {

class Autopilot;
class GameRuntime;

// Writes the runtime's report, with the autopilot's own under "autopilot" when one played, to the file the
// options name; without --report it writes nothing. Returns false after one stderr line when the file cannot
// be written.
bool write_run_report(const GameRuntime& runtime, const Autopilot* autopilot);

}  // namespace app
