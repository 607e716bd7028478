#pragma once
// Everything the command line can set for one run of the game.
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace app {

struct RunOptions {
  std::string flow = "main";  // a scene list in <assets>/flows: "main", "template", test fixtures
  std::string start_scene;    // a scene of the flow's list to start in, by name (debug screens)
  bool headless = false;
  // Headless runs pose no figure's joints (nothing draws them); a benchmark of the window's frame wants them.
  bool pose_joints_headless = false;
  std::string data_dir;       // settings store, analytics and ad logs
  std::string asset_dir;      // scene files, levels, config
  std::optional<long> frames;
  std::optional<double> seconds;
  double fps = 60.0;
  std::string script_file;
  bool autoplay = false;
  std::optional<int> level;
  std::optional<int> vehicle;
  bool exit_on_result = false;
  bool loop = false;  // the autopilot starts again from level 1 after the last level
  std::optional<int> loop_to;  // with loop: the last level of a round instead
  std::vector<std::pair<std::string, int>> set_keys;
  std::optional<int> memory_mb;
  std::string platform = "desktop";
  std::optional<double> ad_fill;
  std::optional<double> ad_latency;
  std::string report_file;
  // Every level played is recorded into <data_dir>/replays (record false: none, as in a replay); the first
  // one into record_file instead when that is given (--record).
  bool record = true;
  std::string record_file;
  std::string trace_writes_file;  // every settings-store write as a line (crash tests); "/dev/fd/N" for a pipe
  std::string screenshot_file;
  // Window mode: a PNG of every frame drawn while a scene loads in the background, and of the first frame of
  // the scene that replaced it, into this folder (loading_0001.png, ...): what the loading screen showed.
  std::string loading_screenshots_dir;
  std::optional<long> bench_frames;
  // The 3D scene's size against the window (--render-scale): a fixed fraction (0.25..1), or chosen from the
  // frame times to hold 60 frames a second (render_scale_auto). With neither, a play paced by real time
  // follows the player's Picture setting (automatic unless changed) and a run of fixed steps, a script or a
  // saved screenshot draws at full size, so its pictures are the same on every machine.
  std::optional<float> render_scale;
  bool render_scale_auto = false;
  int width = 1280;
  int height = 720;
};

// The default data directory: $XDG_DATA_HOME/mallcart, else ~/.local/share/mallcart.
std::string default_data_dir();

}  // namespace app
