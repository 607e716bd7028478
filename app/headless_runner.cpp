#include "app/headless_runner.h"

#include <filesystem>
#include <iostream>

#include "app/autopilot.h"
#include "app/game_runtime.h"
#include "app/input_script.h"
#include "app/interface_actions.h"
#include "app/key_bindings.h"
#include "app/menu_focus.h"
#include "app/run_report.h"

namespace app {

namespace {
constexpr long kDefaultFrames = 600;
}

int run_headless(GameRuntime& runtime) {
  const RunOptions& o = runtime.options();
  std::optional<InputScript> script;
  if (!o.script_file.empty()) {
    std::string error;
    script = InputScript::load(o.script_file, error);
    if (!script) {
      std::cerr << "mallcart: " << error << "\n";
      return 2;
    }
  }
  const double dt = 1.0 / o.fps;
  engine::World& world = runtime.world();
  std::optional<Autopilot> autopilot;
  if (o.autoplay) {
    std::string error;
    autopilot = Autopilot::from_options(o, world.settings().asset_root, error);
    if (!autopilot) {
      std::cerr << "mallcart: " << error << "\n";
      return 2;
    }
  }
  // Scripted key presses reach the interface as the window's do: the menu focus, then the key bindings.
  std::optional<MenuFocus> focus;
  std::optional<KeyBindings> keys;
  {
    std::string error;
    focus = MenuFocus::load(world.settings().asset_root, error);
    if (focus) keys = KeyBindings::load((std::filesystem::path(world.settings().asset_root) / "config" / "keys.json").string(), error);
    if (!focus || !keys) {
      std::cerr << "mallcart: " << error << "\n";
      return 2;
    }
  }
  // --seconds counts game time; a result dialog stops game time, so real time bounds the run as well.
  const long max_frames = o.frames ? *o.frames
                          : o.seconds ? static_cast<long>(*o.seconds * o.fps * 4 + o.fps * 60)
                                      : kDefaultFrames;
  for (long i = 0; i < max_frames; ++i) {
    if (o.seconds && world.clock().time >= *o.seconds) break;
    if (script) {
      script->apply(world, world.clock().frame + 1, world.clock().real_time, press_button_by_path);
      // The report shows the screen as the script found it, before anything else acts on it.
      if (script->ended()) break;
    }
    focus->apply(world);
    keys->apply(world);
    if (autopilot) autopilot->before_frame(world);
    runtime.frame(dt);
    if (autopilot) autopilot->after_frame(world);
    if (runtime.finished() || (autopilot && autopilot->done())) break;
  }
  const std::string load_error = runtime.scene_load_error();
  if (!load_error.empty()) std::cerr << "mallcart: " << load_error << "\n";
  const bool reported = write_run_report(runtime, autopilot ? &*autopilot : nullptr);
  return reported && load_error.empty() ? 0 : 1;
}

}  // namespace app
