#pragma once
// Timed input for headless runs: a JSON array of steps run in order. A step is due at an absolute "frame"
// or real "time" (seconds), or "after" seconds of real time past the previous step, or at once.
//   [{"frame": 30, "press": "Canvas/MainMenu/PlayButton"},   press an interface button by object path
//    {"time": 2.0, "key_down": "W"}, {"time": 4.0, "key_up": "W"},
//    {"frame": 300, "back": true},                             the device's back key
//    {"time": 5.0, "axis": {"steer": -1}},                    hold analogue axes (scripts, gamepads)
//    {"after": 1, "drive": {"throttle": 1, "steer": -0.5, "seconds": 2}},  drive input for a while
//    {"wait_active": "Canvas/CompleteDg", "timeout": 60},     hold later steps until the object is active
//    {"frame": 400, "pointer_down": [640, 360]}, {"frame": 410, "pointer_up": [640, 360]},
//    {"after": 0.5, "screenshot": "briefing.png"},             a window run saves this frame beside the
//    script;
//                                                              the steps after it start with the next frame
//    {"after": 0.5, "end": true}]                              end the run after this frame (its report is
//    kept)
// A wait that times out (real seconds, default 120) logs a line and lets the script go on. Key steps reach
// the menu focus and the key bindings of assets/config/keys.json as a window's keys do, headless too.
#include <functional>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "engine/base/error.h"

namespace engine {
class World;
}

namespace app {

class InputScript {
 public:
  // Parses a script file; on failure an error naming the file and the JSON pointer.
  static engine::Result<InputScript> load(const std::string& path);
  static engine::Result<InputScript> parse(const nlohmann::json& doc, const std::string& file);

  // Applies every step that is due at this frame (1-based, the frame about to run) or real time.
  // press_button is how a button press by path reaches the interface; it returns false for no such button.
  void apply(engine::World& world, std::uint64_t frame, double real_time,
             const std::function<bool(engine::World&, const std::string&)>& press_button);
  bool finished() const { return next_ >= steps_.size(); }
  // True once an "end" step ran: the run stops after the current frame.
  bool ended() const { return ended_; }
  // The screenshots due since the last call (paths beside the script file), for the window to save after it
  // draws this frame. Runs without a window take none.
  std::vector<std::string> take_screenshots() { return std::exchange(screenshots_, {}); }
  // True once a wait_active step timed out.
  bool timed_out() const { return timed_out_; }

 private:
  struct Step {
    std::optional<std::uint64_t> frame;
    std::optional<double> time;
    std::optional<double> after;
    nlohmann::json action;
    std::string where;
  };
  std::vector<Step> steps_;
  std::size_t next_ = 0;
  double previous_done_ = 0.0;  // real time the previous step ran
  double wait_started_ = -1.0;
  bool timed_out_ = false;
  bool ended_ = false;
  std::optional<double> drive_release_;
  std::string dir_;  // of the script file
  std::vector<std::string> screenshots_;
};

}  // namespace app
