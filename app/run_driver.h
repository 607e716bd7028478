#pragma once
// The frame loop of one play, shared by the headless runner and the window: the scripted input, the
// autopilot, the menu focus and key bindings, the tick of the runtime, the rules that end the run and the
// report. A front-end feeds its own input before each frame and draws after it:
//
//   auto driver = RunDriver::create(runtime, error, code);
//   while (driver->want_frame()) {
//     <the window's events into world.input()>
//     if (!driver->scripted_input()) break;
//     <adverts take their taps>
//     driver->frame(delta);
//     <draw>
//   }
//   return driver->finish(code);
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "app/autopilot.h"
#include "app/key_bindings.h"
#include "app/input_script.h"
#include "app/menu_focus.h"
#include "app/play_recorder.h"

namespace app {

class GameRuntime;

class RunDriver {
 public:
  // What the game's own asset folder gives every run. An error here is a broken install, where one in
  // create() is a file the player or a test named: a window tells them apart by its exit code (1, 2).
  struct Config {
    KeyBindings keys;
    MenuFocus focus;
  };
  // The menu focus and key bindings of the runtime's asset folder.
  static engine::Result<Config> read_config(GameRuntime& runtime);
  // Reads what the runtime's options name (script, autopilot settings).
  // `frame_limit`: frames to run at most (none: until another rule ends the run).
  // With `replay` the frames are the recording's, with its frame times and input (script, autopilot and a
  // window's own input are left out), checked against its state every second; nothing is recorded.
  static engine::Result<std::unique_ptr<RunDriver>> create(
      GameRuntime& runtime, Config config, std::optional<long> frame_limit,
      std::optional<replay::Replay> recording = std::nullopt, std::string replay_name = {});
  ~RunDriver();

  // False once the frame limit or the game time asked for (--seconds) is reached: no further frame runs.
  bool want_frame() const;
  // The script's steps that are due and the autopilot's look at the screen (or a replay's recorded input).
  // False when the script or the replay ended: the run stops before this frame, so the report shows the
  // screen as the script found it.
  bool scripted_input();
  // The window lost the keyboard: the bindings' focus target (a level's pause) takes it before the frame.
  void focus_lost();
  // The menu focus and the bound keys act on this frame's input, then the runtime runs one frame of
  // `real_delta` seconds (a replay's own frame time instead). Afterwards stopped() tells whether a rule
  // ended the run.
  void frame(double real_delta);
  // The game quit, a scene failed to load, --exit-on-result saw a result, or the autopilot has nothing left
  // to play, or a replay found a state that differs from its recording.
  bool stopped() const { return stopped_; }
  // Writes the report and tells the run's exit code: `code` unless the report or a scene load failed.
  int finish(int code);

  const KeyBindings& keys() const { return keys_; }
  // The pictures the script asked for since the last call (file paths beside the script); the window saves
  // them.
  std::vector<std::string> take_script_screenshots() {
    return script_ ? script_->take_screenshots() : std::vector<std::string>{};
  }
  const MenuFocus& focus() const { return focus_; }
  const Autopilot* autopilot() const { return autopilot_ ? &*autopilot_ : nullptr; }
  std::uint64_t frames_run() const { return frames_run_; }
  bool replaying() const { return replayer_.has_value(); }
  // What records the run's plays; nullptr when nothing is recorded (a replay).
  const PlayRecorder* recorder() const { return recorder_ ? &*recorder_ : nullptr; }
  // Plays recorded so far (replay files written).
  const std::vector<std::string>& recorded() const;

 private:
  RunDriver(GameRuntime& runtime, std::optional<long> frame_limit, KeyBindings keys, MenuFocus focus);
  // A button pressed by path for the script or the autopilot, noted by the recording.
  bool press(engine::World& world, const std::string& path);

  GameRuntime& runtime_;
  // Looked up once between the frame's input and the World's run of it, for the autopilot and the menu focus.
  std::shared_ptr<PressableButtons> buttons_;
  std::optional<long> frame_limit_;
  KeyBindings keys_;
  MenuFocus focus_;
  std::optional<InputScript> script_;
  std::optional<Autopilot> autopilot_;
  std::uint64_t frames_run_ = 0;
  bool stopped_ = false;
  std::optional<PlayRecorder> recorder_;
  std::optional<PlayReplayer> replayer_;
  std::string replay_name_;
  double replay_delta_ = 0.0;
  std::string mismatch_;
};

}  // namespace app
