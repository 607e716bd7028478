#pragma once
// Timed input for headless runs: a JSON array of steps, each due at a frame or at a real time in seconds.
//   [{"frame": 30, "press": "Canvas/MainMenu/PlayButton"},   press an interface button by object path
//    {"time": 2.0, "key_down": "W"}, {"time": 4.0, "key_up": "W"},
//    {"frame": 300, "back": true},                             the device's back key
//    {"time": 5.0, "axis": {"Horizontal": -1}},               hold analogue axes (scripts, gamepads)
//    {"frame": 400, "pointer_down": [640, 360]}, {"frame": 410, "pointer_up": [640, 360]}]
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace engine {
class World;
}

namespace app {

class InputScript {
 public:
  // Parses a script file; on failure returns nullopt with an error naming the file and the JSON pointer.
  static std::optional<InputScript> load(const std::string& path, std::string& error);
  static std::optional<InputScript> parse(const nlohmann::json& doc, const std::string& file, std::string& error);

  // Applies every step that is due at this frame (1-based, the frame about to run) or real time.
  // press_button is how a button press by path reaches the interface; it returns false for no such button.
  void apply(engine::World& world, std::uint64_t frame, double real_time,
             const std::function<bool(engine::World&, const std::string&)>& press_button);
  bool finished() const { return next_ >= steps_.size(); }

 private:
  struct Step {
    std::optional<std::uint64_t> frame;
    std::optional<double> time;
    nlohmann::json action;
    std::string where;
  };
  std::vector<Step> steps_;
  std::size_t next_ = 0;
};

}  // namespace app
