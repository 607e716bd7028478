/*
 * Runs one play frame by frame for a front-end and turns its outcome into an exit code. Input
 * comes from a recording, or from a script and an autopilot acting on top of the front-end's own.
 * Each round goes through want_frame(), scripted_input() and frame(), and finish() closes the run;
 * during a replay, frame() relies on the frame time scripted_input() has just stored. A replay,
 * script, autopilot or runtime that ends the run sets stopped_, which want_frame() tests first.
 * The button lookup is shared with the autopilot and forgotten wherever the screen may have
 * changed.
 */
#include "app/run_driver.h"

#include <filesystem>
#include <iostream>

#include "app/autopilot/button_choice.h"
#include "app/game_runtime.h"
#include "app/interface_actions.h"
#include "app/run_report.h"

namespace app {

engine::Result<RunDriver::Config> RunDriver::read_config(GameRuntime& runtime) {
  const std::string& assets = runtime.world().settings().asset_root;
  auto focus = MenuFocus::load(assets);
  if (!focus) return focus.errors();
  auto keys = KeyBindings::load((std::filesystem::path(assets) / "config" / "keys.json").string());
  if (!keys) return keys.errors();
  return Config{std::move(*keys), std::move(*focus)};
}

engine::Result<std::unique_ptr<RunDriver>> RunDriver::create(GameRuntime& runtime, Config config,
                                                             std::optional<long> frame_limit,
                                                             std::optional<replay::Replay> recording,
                                                             std::string replay_name) {
  const RunOptions& o = runtime.options();
  const std::string& assets = runtime.world().settings().asset_root;
  std::unique_ptr<RunDriver> driver(
      new RunDriver(runtime, frame_limit, std::move(config.keys), std::move(config.focus)));
  engine::World& world = runtime.world();
  // A replay returns from this branch, so a recorder, script or autopilot never exists beside a
  // replayer.
  if (recording) {
    driver->replay_name_ = std::move(replay_name);
    driver->replayer_.emplace(std::move(*recording));
    driver->replayer_->begin(world);
    return driver;
  }
  if (o.record) {
    driver->recorder_.emplace((std::filesystem::path(o.data_dir) / "replays").string(), o.record_file);
    driver->recorder_->look(world);
  }
  if (!o.script_file.empty()) {
    auto script = InputScript::load(o.script_file);
    if (!script) return script.errors();
    driver->script_ = std::move(*script);
  }
  if (o.autoplay) {
    auto autopilot = Autopilot::from_options(o, assets);
    if (!autopilot) return autopilot.errors();
    driver->autopilot_ = std::move(*autopilot);
    // The driver lives on the heap, so this pointer stays valid when the unique_ptr moves to the
    // caller; the autopilot that holds it is a member of the same driver.
    RunDriver* d = driver.get();
    driver->autopilot_->share_buttons(driver->buttons_);
    driver->autopilot_->set_press(
        [d](engine::World& w, const std::string& path) { return d->press(w, path); });
  }
  return driver;
}

RunDriver::RunDriver(GameRuntime& runtime, std::optional<long> frame_limit, KeyBindings keys, MenuFocus focus)
    : runtime_(runtime),
      buttons_(std::make_shared<PressableButtons>()),
      frame_limit_(frame_limit),
      keys_(std::move(keys)),
      focus_(std::move(focus)) {}

RunDriver::~RunDriver() = default;

bool RunDriver::want_frame() const {
  if (stopped_) return false;
  if (frame_limit_ && frames_run_ >= static_cast<std::uint64_t>(*frame_limit_)) return false;
  const auto& seconds = runtime_.options().seconds;
  // Tested between frames only, so the last frame may carry the clock past the limit: with 10
  // seconds asked for, a frame still starts at 9.99.
  return !seconds || runtime_.world().clock().time < *seconds;
}

bool RunDriver::scripted_input() {
  engine::World& world = runtime_.world();
  buttons_->forget();  // the World ran a frame, and a window's taps may have reached the interface since
  if (replayer_) {
    if (replayer_->done()) {
      stopped_ = true;
      return false;
    }
    // Kept for frame(), which uses it in place of the front-end's delta.
    replay_delta_ = replayer_->input(world, keys_);
    buttons_->forget();  // the recording's presses
    return true;
  }
  if (script_) {
    script_->apply(world, world.clock().frame + 1, world.clock().real_time,
                   [this](engine::World& w, const std::string& path) { return press(w, path); });
    // Tested after apply(), so the steps due now have already acted on the World, though no frame
    // follows to run them.
    if (script_->ended()) {
      stopped_ = true;
      return false;
    }
  }
  if (autopilot_) autopilot_->before_frame(world);
  return true;
}

bool RunDriver::press(engine::World& world, const std::string& path) {
  // A press that fails changes nothing here: the lookup stays and the recording gets no entry for
  // it.
  if (!press_button_by_path(world, path)) return false;
  buttons_->forget();
  if (recorder_) recorder_->pressed(path);
  return true;
}

void RunDriver::focus_lost() {
  if (replayer_) return;  // the recording's own focus changes are in its input
  if (recorder_) recorder_->focus_lost();
  keys_.focus_lost(runtime_.world());
}

const std::vector<std::string>& RunDriver::recorded() const {
  static const std::vector<std::string> none;
  return recorder_ ? recorder_->written() : none;
}

void RunDriver::frame(double real_delta) {
  engine::World& world = runtime_.world();
  if (replayer_) real_delta = replay_delta_;
  // The recorder comes before the menu focus and the bound keys act. A replay feeds its input in
  // before them too, so both steps run again on the same input.
  if (recorder_) recorder_->before_tick(world, real_delta);
  focus_.apply(world, *buttons_);
  buttons_->forget();  // the bound keys and the World's run may change the screen
  keys_.apply(world);
  runtime_.frame(real_delta);
  ++frames_run_;
  if (recorder_) recorder_->look(world);
  if (replayer_) {
    mismatch_ = replayer_->check(world);
    // The first difference ends the run, so a later check cannot overwrite the text finish()
    // prints.
    if (!mismatch_.empty()) stopped_ = true;
  }
  if (autopilot_) autopilot_->after_frame(world);
  if (runtime_.finished() || (autopilot_ && autopilot_->done())) stopped_ = true;
}

int RunDriver::finish(int code) {
  if (recorder_) recorder_->finish(runtime_.world());
  if (replayer_) {
    // The mismatch is tested first because it can turn up on the recording's last frame, when the
    // replayer may be done as well. A replay cut short also fails: a frame limit of 120 on a
    // recording of 300 frames reports 120 of 300 and gives code 1.
    if (!mismatch_.empty()) {
      std::cerr << "mallcart: replay " << replay_name_ << ": " << mismatch_ << "\n";
      code = 1;
    } else if (!replayer_->done()) {
      std::cerr << "mallcart: replay " << replay_name_ << ": ended after " << frames_run_ << " of "
                << replayer_->recording().frames.size() << " frames\n";
      code = 1;
    } else {
      std::cout << "replay " << replay_name_ << ": " << frames_run_ << " frames, "
                << replayer_->samples_checked() << " seconds checked, every state as recorded\n";
    }
  }
  const std::string load_error = runtime_.scene_load_error();
  if (!load_error.empty()) {
    std::cerr << "mallcart: " << load_error << "\n";
    code = 1;
  }
  // Written last, after the recorder has closed its play; a failed report gives 1 whatever the
  // code was so far.
  if (!write_run_report(runtime_, autopilot())) return 1;
  return code;
}

}  // namespace app
