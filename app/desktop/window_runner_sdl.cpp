// Plays the game in a desktop window: real time paces the frames unless a frame count is given, in which
// case every frame advances exactly 1/fps so a scripted window run matches the headless one.
#include <chrono>
#include <fstream>
#include <iostream>
#include <optional>

#include "app/desktop/desktop_front_end.h"
#include "app/desktop/frame_times.h"
#include "app/game_runtime.h"
#include "app/input_script.h"
#include "app/interface_actions.h"
#include "app/window_runner.h"
#include "engine/audio/sdl_audio_backend.h"

namespace app {

int run_window(GameRuntime& runtime) {
  const RunOptions& o = runtime.options();
  std::optional<InputScript> script;
  std::string error;
  if (!o.script_file.empty()) {
    script = InputScript::load(o.script_file, error);
    if (!script) {
      std::cerr << "mallcart: " << error << "\n";
      return 2;
    }
  }
  DesktopSettings settings;
  settings.vsync = !o.bench_frames;  // a benchmark measures the work of a frame, not the display's rate
  DesktopFrontEnd window;
  if (!window.open(o.width, o.height, "Mallcart", error, settings)) {
    std::cerr << "mallcart: " << error << "\n";
    return 1;
  }

  engine::World& world = runtime.world();
  const double fixed_dt = 1.0 / o.fps;
  const std::optional<long> frame_limit = o.bench_frames ? o.bench_frames : o.frames;
  const bool fixed_steps = frame_limit.has_value() || o.seconds.has_value();
  FrameTimes times;
  using Clock = std::chrono::steady_clock;
  Clock::time_point last = Clock::now();
  for (long frame = 0; !frame_limit || frame < *frame_limit; ++frame) {
    if (o.seconds && world.clock().time >= *o.seconds) break;
    const Clock::time_point start = Clock::now();
    if (!window.poll_events(world.input())) break;
    if (script) script->apply(world, world.clock().frame + 1, world.clock().real_time, press_button_by_path);
    // Real time between frames, capped so a stall (window drag, debugger) does not fast-forward the game.
    const double real_dt = std::min(std::chrono::duration<double>(start - last).count(), 0.1);
    last = start;
    runtime.frame(fixed_steps ? fixed_dt : (frame == 0 ? fixed_dt : real_dt));
    window.render(world);
    window.present();
    times.add(std::chrono::duration<double>(Clock::now() - start).count());
    if (runtime.finished()) break;
  }

  int code = 0;
  if (!o.screenshot_file.empty()) {
    // The presented buffer is gone; draw the final state once more and keep it.
    window.render(world);
    if (!window.screenshot(o.screenshot_file, error)) {
      std::cerr << "mallcart: " << error << "\n";
      code = 1;
    }
  }
  if (o.bench_frames) std::cout << times.summary() << "\n";
  if (!o.report_file.empty()) {
    std::ofstream out(o.report_file);
    if (!out) {
      std::cerr << "mallcart: cannot write the report to " << o.report_file << "\n";
      return 1;
    }
    out << runtime.report().dump(2) << "\n";
  }
  return code;
}

}  // namespace app

std::unique_ptr<engine::AudioBackend> app::make_device_audio_backend(const std::function<void(const std::string&)>& log) {
  return engine::make_sdl_audio_backend(log);
}
