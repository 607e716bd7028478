// mallcart: play in a window, run headless for tests and tools, or validate scene files.
#include <iostream>

#include "app/asset_dir.h"
#include "app/autopilot.h"
#include "app/cli.h"
#include "app/game_runtime.h"
#include "app/headless_runner.h"
#include "app/input_script.h"
#include "app/register_components.h"
#include "app/window_runner.h"
#include "engine/scene/scene_file.h"
#include "game/gameplay/level_data_check.h"

namespace {

// The script and the autopilot settings are read before the game starts, so a broken file ends the run
// before the store is opened or a key is written.
bool inputs_readable(const app::RunOptions& o, std::string& error) {
  if (!o.script_file.empty() && !app::InputScript::load(o.script_file, error)) return false;
  return !o.autoplay || app::Autopilot::from_options(o, app::resolve_asset_dir(o.asset_dir), error).has_value();
}

int validate(const std::vector<std::string>& files, const std::string& asset_dir) {
  app::register_all_components();
  int broken = 0;
  for (const auto& file : files) {
    const std::string root = app::resolve_asset_dir(asset_dir);
    auto errors = engine::validate_scene_file(file, root);
    std::vector<std::string> warnings;
    if (errors.empty()) errors = game::check_level_data(file, root, &warnings);
    for (const auto& w : warnings) std::cerr << w << "\n";
    if (errors.empty()) {
      std::cout << file << ": ok\n";
      continue;
    }
    ++broken;
    for (const auto& e : errors) std::cerr << e << "\n";
  }
  return broken ? 1 : 0;
}

}  // namespace

int main(int argc, char** argv) {
  app::CommandLine cmd = app::parse_command_line(argc, argv);
  switch (cmd.command) {
    case app::CommandLine::Command::Exit: return cmd.exit_code;
    case app::CommandLine::Command::Validate: return validate(cmd.validate_files, cmd.options.asset_dir);
    case app::CommandLine::Command::Play: break;
  }
  std::string error;
  if (!inputs_readable(cmd.options, error)) {
    std::cerr << "mallcart: " << error << "\n";
    return 2;
  }
  app::GameRuntime runtime(cmd.options);
  if (!cmd.options.headless) return app::run_window(runtime);
  if (!runtime.start(error)) {
    std::cerr << "mallcart: " << error << "\n";
    return 1;
  }
  return app::run_headless(runtime);
}
