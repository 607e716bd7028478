// mallcart: play in a window, run headless for tests and tools, or validate scene files.
#include <stdlib.h>

#include <algorithm>
#include <filesystem>
#include <iostream>
#include <map>
#include <memory>

#include "app/asset_dir.h"
#include "app/autopilot.h"
#include "app/cli.h"
#include "app/game_runtime.h"
#include "app/headless_runner.h"
#include "app/input_script.h"
#include "app/page_query.h"
#include "app/register_components.h"
#include "app/replay_file.h"
#include "app/window_runner.h"
#include "engine/scene/scene_file.h"
#include "game/core/saved_keys.h"
#include "game/gameplay/level_data_check.h"

namespace {

// The script and the autopilot settings are read before the game starts, so a broken file ends the run
// before the store is opened or a key is written.
engine::Status inputs_readable(const app::RunOptions& o) {
  if (!o.script_file.empty()) {
    auto script = app::InputScript::load(o.script_file);
    if (!script) return script.errors();
  }
  if (!o.autoplay) return engine::Ok{};
  auto autopilot = app::Autopilot::from_options(o, app::resolve_asset_dir(o.asset_dir));
  if (!autopilot) return autopilot.errors();
  return engine::Ok{};
}

int validate(const std::vector<std::string>& files, const std::string& asset_dir, bool asset_dir_given) {
  app::register_all_components();
  // Each file is judged against the data folder it lies in, unless --assets names one; the files of one
  // folder are checked together, so a scene that places several of them is built once.
  std::vector<std::string> roots;
  std::map<std::string, std::vector<std::size_t>> files_of_root;
  for (std::size_t i = 0; i < files.size(); ++i) {
    std::string root = asset_dir_given ? asset_dir : app::asset_dir_holding(files[i]);
    if (root.empty()) root = asset_dir;
    roots.push_back(root);
    files_of_root[root].push_back(i);
  }
  std::vector<std::vector<engine::Error>> found(files.size());
  for (const auto& [root, indices] : files_of_root) {
    std::vector<std::string> batch;
    for (std::size_t i : indices) batch.push_back(files[i]);
    auto errors = engine::validate_scene_files(batch, root);
    for (std::size_t k = 0; k < indices.size(); ++k) found[indices[k]] = std::move(errors[k]);
  }
  int broken = 0;
  for (std::size_t i = 0; i < files.size(); ++i) {
    std::vector<std::string> errors = engine::error_lines(found[i]);
    std::vector<std::string> warnings;
    if (errors.empty()) errors = game::check_level_data(files[i], roots[i], &warnings);
    for (const auto& w : warnings) std::cerr << w << "\n";
    if (errors.empty()) {
      std::cout << files[i] << ": ok\n";
      continue;
    }
    ++broken;
    for (const auto& e : errors) std::cerr << e << "\n";
  }
  return broken ? 1 : 0;
}

// A folder of the replay's own for its store, logs and navmeshes, removed afterwards: a replay writes the
// keys it starts from, and the player's own store must not take them.
class ScratchData {
 public:
  ScratchData() {
    std::string pattern = (std::filesystem::temp_directory_path() / "mallcart-replay-XXXXXX").string();
    if (::mkdtemp(pattern.data())) path_ = pattern;
  }
  ~ScratchData() {
    std::error_code ec;
    if (!path_.empty()) std::filesystem::remove_all(path_, ec);
  }
  const std::string& path() const { return path_; }

 private:
  std::string path_;
};

// Plays one recorded level again: 0 when every state matched, 1 on a mismatch, 2 for a file it refuses.
int replay(const app::CommandLine& cmd, const std::string& file, bool headless) {
  engine::Result<app::replay::Replay> recorded = app::replay::read_file(file);
  if (recorded &&
      (recorded->flow != "main" || recorded->level < 1 || recorded->level > game::kMainLevelCount ||
       recorded->cart < 1 || recorded->cart > static_cast<int>(std::size(game::keys::kVehicleUnlockKeys)))) {
    recorded = engine::Error{file, "",
                             "level " + std::to_string(recorded->level) + " with cart " +
                                 std::to_string(recorded->cart) + " of flow \"" + recorded->flow +
                                 "\" is not a level of the game"};
  }
  if (!recorded) {
    std::cerr << "mallcart: " << recorded.error().text() << "\n";
    return 2;
  }
  app::RunOptions o = cmd.options;
  o.headless = headless;
  o.record = false;
  o.record_file.clear();
  o.flow = recorded->flow;
  o.level = recorded->level;
  o.vehicle = recorded->cart;
  o.set_keys = recorded->keys;
  ScratchData scratch;
  if (!cmd.data_dir_given) {
    if (scratch.path().empty()) {
      std::cerr << "mallcart: cannot make a scratch folder for the replay in "
                << std::filesystem::temp_directory_path() << "\n";
      return 1;
    }
    o.data_dir = scratch.path();
  }
  app::GameRuntime runtime(o);
  runtime.start_clock_at(recorded->clock.clock(), recorded->clock.physics_backlog_ticks);
  if (!headless) return app::run_window(runtime, std::move(*recorded), file);
  if (auto started = runtime.start(); !started) {
    std::cerr << "mallcart: " << started.error().text() << "\n";
    return 1;
  }
  return app::run_headless(runtime, std::move(*recorded), file);
}

// Every replay file of `dir`, in name order, replayed headless; one line for each that does not match.
int replay_check(const app::CommandLine& cmd, const std::string& dir) {
  std::vector<std::filesystem::path> files;
  std::error_code ec;
  for (const auto& entry : std::filesystem::directory_iterator(dir, ec))
    if (entry.path().extension() == app::replay::kFileExtension) files.push_back(entry.path());
  std::sort(files.begin(), files.end());
  if (files.empty()) {
    std::cerr << "mallcart: --replay-check " << dir << ": no " << app::replay::kFileExtension << " files\n";
    return 2;
  }
  int failed = 0;
  for (const auto& f : files) {
    app::CommandLine one = cmd;
    one.options.report_file.clear();
    one.data_dir_given = false;
    if (replay(one, f.string(), true) != 0) ++failed;
  }
  std::cout << "replay check: " << files.size() - failed << " of " << files.size() << " plays as recorded\n";
  return failed ? 1 : 0;
}

}  // namespace

int main(int argc, char** argv) {
#ifdef __EMSCRIPTEN__
  // A page has no command line: its address's query gives the options, through the same parser.
  (void)argc;
  (void)argv;
  app::CommandLine cmd =
      app::page_command_line(app::page_address_query(), [](std::string line) { std::cerr << line << "\n"; });
#else
  auto parsed = app::parse_command_line(argc, argv);
  if (!parsed) {
    std::cerr << "mallcart: " << parsed.error().text() << "\n";
    return 2;
  }
  app::CommandLine& cmd = *parsed;
#endif
  switch (cmd.command) {
    case app::CommandLine::Command::Exit:
      return 0;
    case app::CommandLine::Command::Validate:
      return validate(cmd.validate_files, cmd.options.asset_dir, cmd.asset_dir_given);
    case app::CommandLine::Command::Replay:
      return replay(cmd, cmd.replay_file, cmd.options.headless);
    case app::CommandLine::Command::ReplayCheck:
      return replay_check(cmd, cmd.replay_check_dir);
    case app::CommandLine::Command::Play: break;
  }
  if (auto readable = inputs_readable(cmd.options); !readable) {
    std::cerr << "mallcart: " << readable.error().text() << "\n";
    return 2;
  }
  // On the heap: in the browser the window's frames go on after this call has been left.
  auto runtime = std::make_unique<app::GameRuntime>(cmd.options);
#ifdef __EMSCRIPTEN__
  if (!cmd.options.headless) {
    const int code = app::run_window(*runtime);
    if (code == 0) runtime.release();  // the browser's frames go on using it after main() has returned
    return code;
  }
#endif
  if (!cmd.options.headless) return app::run_window(*runtime);
  if (auto started = runtime->start(); !started) {
    std::cerr << "mallcart: " << started.error().text() << "\n";
    return 1;
  }
  return app::run_headless(*runtime);
}
