#pragma once
// The autopilot (--autoplay) plays whatever is on screen the way a player would, through a player's inputs
// only: it taps the preferred button of menus and dialogs, picks the vehicle and level it was given (or the
// highest open one), drives the cart with the throttle, steering and brake axes along a navmesh route to the
// active objective, taps the parking button inside a parking point and sits out shopper waits. Each level it
// plays is written down for the run's report.
#include <cstdint>
#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "app/autopilot/autopilot_config.h"
#include "app/run_options.h"
#include "engine/base/ref.h"

namespace engine {
class SceneObject;
class World;
}  // namespace engine

namespace game {
class GameManager;
class GameManagerScript;
class Timer;
}

namespace app {

class PressableButtons;
class RouteDriver;

struct PlayedLevel {
  int level = 0;
  int vehicle = 0;
  std::string result;  // "complete", "failed", "timeup" ("lost" in the template flow); empty while playing
  float time_limit = 0.0f;
  float time_left = 0.0f;   // as the level timer shows it
  float time_used = 0.0f;   // game seconds the level timer ran, summed over its restarts
  int civilian_hits = 0;
  int objectives_done = 0;
  int objectives_total = 0;
  int coins_at_start = 0;
  int coins_at_end = 0;
  nlohmann::json to_json() const;
};

class Autopilot {
 public:
  // `last_level`: the game's last level, after which nothing is left to play. With `stop_after_result` the
  // autopilot is done at the first result of a level. With `loop_to` it is never done: after completing
  // that level it goes home and plays from level 1 again.
  Autopilot(AutopilotConfig config, std::optional<int> level, std::optional<int> vehicle, int last_level,
            bool stop_after_result, std::optional<int> loop_to = std::nullopt);
  ~Autopilot();

  // Reads assets/config/autopilot.json below `asset_root`; level, vehicle, flow, --exit-on-result, --loop and
  // --loop-to from `o`.
  static engine::Result<Autopilot> from_options(const RunOptions& o, const std::string& asset_root);
  Autopilot(Autopilot&&) noexcept;
  Autopilot& operator=(Autopilot&&) noexcept;

  // How the autopilot's taps on buttons reach the interface (a recording notes them); by default directly.
  void set_press(std::function<bool(engine::World&, const std::string&)> press) { press_ = std::move(press); }
  // The pressable buttons as the run looks them up this frame (the menu focus reads the same); by default the
  // autopilot keeps its own.
  void share_buttons(std::shared_ptr<PressableButtons> buttons) { buttons_ = std::move(buttons); }
  // Looks at the screen and sets this frame's inputs. Call before each World::tick.
  void before_frame(engine::World& world);
  // Notes what the frame did (a result shown). Call after each World::tick.
  void after_frame(engine::World& world) { track_level(world); }

  const std::vector<PlayedLevel>& levels() const { return levels_; }
  // The last level of the game is complete (its next button only replays it), or, when asked to stop at a
  // result, any level has shown one.
  bool done() const;
  int presses() const { return presses_; }
  // {"levels": [...], "presses": n}
  nlohmann::json report() const;

 private:
  void track_level(engine::World& world);
  void track_template_level(engine::World& world);
  void count_timer(const engine::World& world, const game::Timer* timer, PlayedLevel& l);
  void log_result(engine::World& world, const PlayedLevel& l);
  bool press_menu_button(engine::World& world);
  bool tap(engine::World& world, const std::string& path);
  void drive(engine::World& world);
  void drive_template(engine::World& world);
  void release_pedals(engine::World& world);
  bool can_press(const engine::World& world) const;
  void pressed(const engine::World& world);
  int wanted_level(const engine::World& world) const;
  int wanted_vehicle(const engine::World& world) const;
  // The last level of the game, or of a round when looping, has been completed.
  bool round_finished() const;

  AutopilotConfig config_;
  std::optional<int> level_;
  std::optional<int> vehicle_;
  int last_level_ = 15;
  bool stop_after_result_ = false;
  std::optional<int> loop_to_;  // looping: the last level of a round
  std::unique_ptr<RouteDriver> driver_;
  engine::Ref<game::GameManager> playing_;  // the level being written down
  engine::Ref<game::GameManagerScript> playing_template_;
  std::vector<PlayedLevel> levels_;
  std::size_t scene_loads_seen_ = 0;
  int vehicle_pages_ = 0;  // right-arrow taps on this vehicle screen
  float level_button_gap_ = -1.0f;  // how far the wanted level's button was from mid-screen at the last scroll
  bool scroll_back_ = false;        // the scroll arrow moved it away: scroll with the other one
  double last_press_ = -1e9;
  double parking_pressed_ = -1e9;
  int presses_ = 0;
  bool trace_ = false;  // MALLCART_AUTOPILOT_TRACE: one log line per second of driving
  double traced_at_ = -1e9;
  std::uint64_t counted_frame_ = 0;
  std::function<bool(engine::World&, const std::string&)> press_;
  std::shared_ptr<PressableButtons> buttons_;
};

}  // namespace app
