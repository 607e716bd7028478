#pragma once
// What the autopilot knows about the screens it plays, read from assets/config/autopilot.json: which button
// words to press (in order of preference) and which to leave alone, the level and vehicle screens' operations,
// and the driving tune.
#include <optional>
#include <string>
#include <vector>

#include "engine/base/error.h"

namespace app {

struct DrivingTune {
  float cruise_speed = 9.0f;         // [m/s] on straight path
  float corner_speed = 4.0f;         // [m/s] through a sharp corner
  float approach_speed = 2.5f;       // [m/s] rolling into the goal
  float lookahead_min = 3.0f;        // [m] pure-pursuit carrot distance at standstill
  float lookahead_per_speed = 0.6f;  // [s] carrot distance added per m/s
  float lookahead_max = 8.0f;        // [m]
  float brake_deceleration = 5.0f;   // [m/s^2] planned, well below what the cart can do
  float replan_seconds = 1.0f;       // a fresh route this often
  float off_path_replan = 3.0f;      // [m] or at once when this far off the route
  float stuck_seconds = 1.5f;        // pushing without moving this long: back off
  float reverse_seconds = 1.2f;
  float crowd_speed = 3.0f;             // [m/s] at most when passing close by someone
  float crowd_patience_seconds = 2.0f;  // boxed in by people this long: back out and look for another way
};

struct AutopilotConfig {
  std::vector<std::string> press;  // preferred words, best first
  std::vector<std::string> avoid;
  double press_cooldown_seconds = 0.3;
  std::string level_select_operation = "OnLevelSelect";
  std::string level_scroll_operation = "OnRightArrowClick";
  std::string level_scroll_back_operation = "OnLeftArrowClick";
  std::string vehicle_select_operation = "OnVehicleSelect";
  std::string vehicle_next_operation = "OnRightArrow";
  std::string vehicle_unlock_key_prefix = "Cart_";
  int vehicles = 4;
  std::string parking_button = "ParkingBtn";
  // Looping play: the result dialog's button that leaves the last level for the main menu.
  std::string home_operation = "OnHome";
  int template_levels = 12;  // the template flow's level count
  DrivingTune driving;

  // Reads the file; on failure an error naming the file and the JSON pointer of the bad value.
  static engine::Result<AutopilotConfig> load(const std::string& path);
};

}  // namespace app
