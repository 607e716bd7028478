// Plays the game in a desktop window: real time paces the frames unless a frame count is given, in which
// case every frame advances exactly 1/fps so a scripted window run matches the headless one.
#include <chrono>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <iostream>
#include <optional>

#include "app/autopilot.h"
#include "app/desktop/desktop_front_end.h"
#include "app/desktop/frame_times.h"
#include "app/game_runtime.h"
#include "app/input_script.h"
#include "app/interface_actions.h"
#include "app/key_bindings.h"
#include "app/menu_focus.h"
#include "app/run_report.h"
#include "app/window_runner.h"
#include "engine/audio/sdl_audio_backend.h"
#include "packages/adnet/ad_network.h"

namespace app {

namespace {

namespace fs = std::filesystem;

// F12: a PNG named by the wall-clock second in the data dir's screenshots folder.
std::string screenshot_path(const RunOptions& o) {
  const std::time_t now = std::time(nullptr);
  char stamp[32];
  std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", std::localtime(&now));
  const fs::path dir = fs::path(o.data_dir) / "screenshots";
  std::error_code ec;
  fs::create_directories(dir, ec);
  fs::path file = dir / ("mallcart-" + std::string(stamp) + ".png");
  for (int n = 2; fs::exists(file); ++n) file = dir / ("mallcart-" + std::string(stamp) + "-" + std::to_string(n) + ".png");
  return file.string();
}

}  // namespace

int run_window(GameRuntime& runtime) {
  const RunOptions& o = runtime.options();
  std::string error;
  DesktopSettings settings;
  settings.vsync = !o.bench_frames;  // a benchmark measures the work of a frame, not the display's rate
  DesktopFrontEnd window;
  if (!window.open(o.width, o.height, "Mallcart", error, settings)) {
    std::cerr << "mallcart: " << error << "\n";
    return 1;
  }
  if (!runtime.start(error)) {
    std::cerr << "mallcart: " << error << "\n";
    return 1;
  }
  std::optional<InputScript> script;
  if (!o.script_file.empty()) {
    script = InputScript::load(o.script_file, error);
    if (!script) {
      std::cerr << "mallcart: " << error << "\n";
      return 2;
    }
  }
  engine::World& world = runtime.world();
  std::optional<Autopilot> autopilot;
  if (o.autoplay) {
    autopilot = Autopilot::from_options(o, world.settings().asset_root, error);
    if (!autopilot) {
      std::cerr << "mallcart: " << error << "\n";
      return 2;
    }
  }
  const fs::path keys_file = fs::path(world.settings().asset_root) / "config" / "keys.json";
  std::optional<KeyBindings> keys = KeyBindings::load(keys_file.string(), error);
  if (!keys) {
    std::cerr << "mallcart: " << error << "\n";
    return 1;
  }

  std::optional<MenuFocus> focus = MenuFocus::load(world.settings().asset_root, error);
  if (!focus) {
    std::cerr << "mallcart: " << error << "\n";
    return 1;
  }

  pkg::AdNetwork* ads = world.service<pkg::AdNetwork>();
  const double fixed_dt = 1.0 / o.fps;
  const std::optional<long> frame_limit = o.bench_frames ? o.bench_frames : o.frames;
  const bool fixed_steps = frame_limit.has_value() || o.seconds.has_value();
  FrameTimes times, game_times;  // whole frames, and the game's share of them (input, behaviours, physics)
  using Clock = std::chrono::steady_clock;
  Clock::time_point last = Clock::now();
  int loading_shots = 0;
  bool loading_seen = false;
  for (long frame = 0; !frame_limit || frame < *frame_limit; ++frame) {
    if (o.seconds && world.clock().time >= *o.seconds) break;
    const Clock::time_point start = Clock::now();
    WindowEvents events;
    if (!window.poll_events(world.input(), &events)) break;
    if (events.toggle_fullscreen) window.set_fullscreen(!window.fullscreen());
    // A script's pointer steps are input like the mouse's: adverts on screen take them first.
    if (script) script->apply(world, world.clock().frame + 1, world.clock().real_time, press_button_by_path);
    if (autopilot) autopilot->before_frame(world);
    if (ads) window.filter_advert_input(world.input(), *ads);
    focus->apply(world);
    keys->apply(world);
    // A level left running behind another window would run its clock out: the scene's pause path takes it.
    if (events.focus_lost) keys->focus_lost(world);
    // Real time between frames, capped so a stall (window drag, debugger) does not fast-forward the game.
    const double real_dt = std::min(std::chrono::duration<double>(start - last).count(), 0.1);
    last = start;
    runtime.frame(fixed_steps ? fixed_dt : (frame == 0 ? fixed_dt : real_dt));
    game_times.add(std::chrono::duration<double>(Clock::now() - start).count());
    if (autopilot) autopilot->after_frame(world);
    const FrameOverlay overlay{keys->held(), ads, focus->focused()};
    window.render(world, overlay);
    if (events.screenshot) {
      const std::string path = screenshot_path(o);
      if (window.screenshot(path, error)) {
        world.log("screenshot saved to " + path);
      } else {
        world.log(error);
      }
    }
    if (!o.loading_screenshots_dir.empty()) {
      // One frame past the load as well: the first frame of the new scene shows that the switch followed.
      const bool loading = world.background_load() != nullptr;
      if (loading || loading_seen) {
        char name[32];
        std::snprintf(name, sizeof name, "loading_%04d.png", ++loading_shots);
        std::error_code ec;
        fs::create_directories(o.loading_screenshots_dir, ec);
        if (!window.screenshot((fs::path(o.loading_screenshots_dir) / name).string(), error)) world.log(error);
      }
      loading_seen = loading;
    }
    window.present();
    times.add(std::chrono::duration<double>(Clock::now() - start).count());
    if (runtime.finished() || (script && script->ended())) break;
  }

  int code = 0;
  if (!o.screenshot_file.empty()) {
    // The presented buffer is gone; draw the final state once more and keep it.
    window.render(world, FrameOverlay{keys->held(), ads, focus->focused()});
    if (!window.screenshot(o.screenshot_file, error)) {
      std::cerr << "mallcart: " << error << "\n";
      code = 1;
    }
  }
  if (o.bench_frames) {
    const engine::FrameStats& drawn = window.renderer().stats();
    std::cout << times.summary() << "\n"
              << "game " << game_times.summary() << "\n"
              << "last frame: " << drawn.draw_calls << " draw calls, " << drawn.visible << " of "
              << drawn.items << " items visible\n";
  }
  if (const std::string load_error = runtime.scene_load_error(); !load_error.empty()) {
    std::cerr << "mallcart: " << load_error << "\n";
    code = 1;
  }
  if (!write_run_report(runtime, autopilot ? &*autopilot : nullptr)) return 1;
  return code;
}

}  // namespace app

std::unique_ptr<engine::AudioBackend> app::make_device_audio_backend(const std::function<void(const std::string&)>& log) {
  return engine::make_sdl_audio_backend(log);
}
