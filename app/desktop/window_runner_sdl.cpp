// Plays the game in a desktop window: real time paces the frames unless a frame count is given, in which
// case every frame advances exactly 1/fps so a scripted window run matches the headless one.
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <iostream>
#include <optional>

#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#endif

#include "app/desktop/desktop_front_end.h"
#include "app/desktop/frame_times.h"
#include "app/game_runtime.h"
#include "app/ghost_track.h"
#include "app/render_scale_choice.h"
#include "app/run_driver.h"
#include "app/window_runner.h"
#include "engine/audio/sdl_audio_backend.h"
#include "engine/store/settings_store.h"
#include "game/gameplay/game_manager.h"
#include "game/menus/player_settings.h"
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

// The best earlier play of the level in play, drawn as a see-through cart (unless the saved key turns it
// off).
class Ghost {
 public:
  void show(engine::World& world, const RunDriver& driver, FrameOverlay& overlay) {
    const PlayRecorder* recorder = driver.recorder();
    const replay::Replay* play = recorder ? recorder->play() : nullptr;
    const game::GameManager* gm = game::GameManager::instance.get();
    engine::SceneObject* cart = gm ? gm->VehicleToDrive.get() : nullptr;
    if (!play || !cart) return;
    if (recorder->plays_started() != play_) {
      // Chosen when the play begins, so the play being recorded never races itself.
      play_ = recorder->plays_started();
      track_ = GhostTrack::best(recorder->folder(), play->level, play->cart);
      if (track_) {
        track_->set_start({cart->position(), cart->rotation()});
        world.log("ghost: the best play so far, " + track_->file());
      }
    }
    const auto* store = world.service<engine::SettingsStore>();
    if (!track_ || (store && store->read_int(game::settings_keys::kGhost, 1) == 0)) return;
    overlay.ghost_of = cart;
    overlay.ghost_pose = track_->matrix_at(recorder->play_seconds(world));
  }

 private:
  std::size_t play_ = 0;
  std::optional<GhostTrack> track_;
};

// One play in the window, a frame at a time: the desktop calls frame() in a loop, the browser once per
// animation frame. Everything a frame needs lives here, not on a caller's stack, which the browser's loop
// leaves behind.
class WindowRun {
 public:
  // Opens the window, starts `runtime` and reads the driver's inputs. nullptr with the exit code in `code`
  // (after one line on stderr) when one of them fails.
  static std::unique_ptr<WindowRun> open(GameRuntime& runtime, std::optional<replay::Replay> recording,
                                         std::string replay_name, int& code) {
    const RunOptions& o = runtime.options();
    std::unique_ptr<WindowRun> run(new WindowRun(runtime));
    DesktopSettings settings;
    settings.vsync = !o.bench_frames;  // a benchmark measures the work of a frame, not the display's rate
    settings.render_scale = render_scale_for(o, game::PictureSize::automatic);
    auto failed = [&code](const engine::Error& error, int exit_code) {
      std::cerr << "mallcart: " << error.text() << "\n";
      code = exit_code;
      return nullptr;
    };
    if (auto opened = run->window_.open(o.width, o.height, "Mallcart", settings); !opened)
      return failed(opened.error(), 1);
    if (auto started = runtime.start(); !started) return failed(started.error(), 1);
    run->follow_picture_setting();
    run->frame_limit_ = o.bench_frames ? o.bench_frames : o.frames;
    // The game's own configuration missing is a broken install (1); a file the player named is bad input (2).
    auto config = RunDriver::read_config(runtime);
    if (!config) return failed(config.error(), 1);
    auto created = RunDriver::create(runtime, std::move(*config), run->frame_limit_, std::move(recording),
                                     std::move(replay_name));
    if (!created) return failed(created.error(), 2);
    code = 0;
    run->driver_ = std::move(*created);
    run->ads_ = runtime.world().service<pkg::AdNetwork>();
    run->fixed_dt_ = 1.0 / o.fps;
    run->fixed_steps_ = run->frame_limit_.has_value() || o.seconds.has_value();
    run->last_ = Clock::now();
    return run;
  }

  // Runs, draws and shows one frame. False when the run is over (the player closed the window, the game
  // quit, a rule of the driver ended it); then finish() gives the exit code.
  bool frame() {
    if (!driver_->want_frame()) return false;
    const RunOptions& o = runtime_.options();
    engine::World& world = runtime_.world();
    const Clock::time_point start = Clock::now();
    WindowEvents events;
    // A replay plays its recording's input; the window's own only closes it and toggles the screen.
    engine::Input own_input;
    if (!window_.poll_events(driver_->replaying() ? own_input : world.input(), &events)) return false;
    if (events.toggle_fullscreen) window_.set_fullscreen(!window_.fullscreen());
    // A script's pointer steps are input like the mouse's: adverts on screen take them first.
    if (!driver_->scripted_input()) return false;
    if (ads_ && !driver_->replaying()) window_.filter_advert_input(world.input(), *ads_);
    // A level left running behind another window would run its clock out: the scene's pause path takes it.
    if (events.focus_lost) driver_->focus_lost();
    // Real time between frames, capped so a stall (window drag, debugger) does not fast-forward the game.
    const double real_dt = std::min(std::chrono::duration<double>(start - last_).count(), 0.1);
    last_ = start;
    // The figures left unposed are judged by the picture this frame is drawn into.
    const glm::ivec2 pixels = window_.drawable_size();
    runtime_.set_view_aspect(float(pixels.x) / float(std::max(pixels.y, 1)));
    driver_->frame(fixed_steps_ || first_ ? fixed_dt_ : real_dt);
    first_ = false;
    follow_picture_setting();
    game_times_.add(std::chrono::duration<double>(Clock::now() - start).count());
    window_.render(world, overlay());
    drawn_.add(window_.renderer().stats());
    for (const std::string& path : driver_->take_script_screenshots())
      if (auto saved = window_.screenshot(path); !saved) world.log(saved.error().text());
    if (events.screenshot) {
      const std::string path = screenshot_path(o);
      if (auto saved = window_.screenshot(path)) {
        world.log("screenshot saved to " + path);
      } else {
        world.log(saved.error().text());
      }
    }
    if (!o.loading_screenshots_dir.empty()) {
      // One frame past the load as well: the first frame of the new scene shows that the switch followed.
      const bool loading = world.background_load() != nullptr;
      if (loading || loading_seen_) {
        char name[32];
        std::snprintf(name, sizeof name, "loading_%04d.png", ++loading_shots_);
        std::error_code ec;
        fs::create_directories(o.loading_screenshots_dir, ec);
        if (auto saved = window_.screenshot((fs::path(o.loading_screenshots_dir) / name).string()); !saved)
          world.log(saved.error().text());
      }
      loading_seen_ = loading;
    }
    // The display's wait in present() is not the frame's cost.
    window_.add_frame_time(std::chrono::duration<double>(Clock::now() - start).count());
    window_.present();
    times_.add(std::chrono::duration<double>(Clock::now() - start).count());
    return true;
  }

  // After the last frame: the final screenshot and the benchmark's figures; the run's exit code.
  int finish() {
    const RunOptions& o = runtime_.options();
    int code = 0;
    if (!o.screenshot_file.empty()) {
      // The presented buffer is gone; draw the final state once more and keep it.
      window_.render(runtime_.world(), overlay());
      if (auto saved = window_.screenshot(o.screenshot_file); !saved) {
        std::cerr << "mallcart: " << saved.error().text() << "\n";
        code = 1;
      }
    }
    if (o.bench_frames) {
      const engine::FrameStats& drawn = window_.renderer().stats();
      std::cout << times_.summary() << "\n"
                << "game " << game_times_.summary() << "\n"
                << "last frame: " << drawn.draw_calls << " draw calls, " << drawn.visible << " of "
                << drawn.items << " items visible (" << drawn.coarse << " of them coarser), "
                << drawn.triangles << " triangles, " << drawn.shadow_casters << " shadow casters with "
                << drawn.shadow_triangles << " triangles over " << drawn.shadow_texels << " texels, scene "
                << drawn.scene_size.x << " x " << drawn.scene_size.y << "\n"
                << "per frame: " << drawn_.mean(drawn_.triangles) << " triangles, "
                << drawn_.mean(drawn_.visible) << " items visible, " << drawn_.mean(drawn_.occluded)
                << " hidden behind blocks, " << drawn_.mean(drawn_.shadow_texels) << " shadow texels\n";
      const engine::RenderScaleController& scale = window_.render_scale();
      std::cout << "render scale: " << (scale.settings().automatic ? "automatic" : "fixed") << ", "
                << scale.scale() << " at the end, " << scale.changes() << " changes\n";
    }
    return driver_->finish(code);
  }

 private:
  using Clock = std::chrono::steady_clock;
  explicit WindowRun(GameRuntime& runtime) : runtime_(runtime) {}

  // The settings dialog changes the player's Picture setting while the window runs: the next frame is
  // drawn at the new size. The scale controller starts over only when what it is asked for changed.
  void follow_picture_setting() {
    const auto* player = runtime_.world().service<game::PlayerSettings>();
    const engine::RenderScaleSettings wanted =
        render_scale_for(runtime_.options(), player ? player->picture : game::PictureSize::automatic);
    const engine::RenderScaleSettings& now = window_.render_scale().settings();
    if (wanted.automatic != now.automatic || wanted.fixed != now.fixed) window_.set_render_scale(wanted);
  }

  FrameOverlay overlay() {
    FrameOverlay shown{driver_->keys().held(), ads_, driver_->focus().focused()};
    ghost_.show(runtime_.world(), *driver_, shown);
    return shown;
  }

  GameRuntime& runtime_;
  DesktopFrontEnd window_;
  std::unique_ptr<RunDriver> driver_;
  pkg::AdNetwork* ads_ = nullptr;
  std::optional<long> frame_limit_;
  double fixed_dt_ = 1.0 / 60.0;
  bool fixed_steps_ = false;
  bool first_ = true;
  FrameTimes times_, game_times_;  // whole frames, and the game's share of them (input, behaviours, physics)
  // What the renderer drew, summed over the frames, for the bench summary.
  struct Drawn {
    double frames = 0, triangles = 0, visible = 0, occluded = 0, shadow_texels = 0;
    void add(const engine::FrameStats& s) {
      frames += 1;
      shadow_texels += double(s.shadow_texels);
      triangles += double(s.triangles);
      visible += double(s.visible);
      occluded += double(s.occluded);
    }
    long mean(double sum) const { return frames > 0 ? std::lround(sum / frames) : 0; }
  } drawn_;
  Clock::time_point last_;
  int loading_shots_ = 0;
  bool loading_seen_ = false;
  Ghost ghost_;
};

#ifdef __EMSCRIPTEN__
// The browser calls this once per animation frame. When the run ends the loop stops and the page keeps the
// last picture; the exit code goes to the console.
void browser_frame(void* arg) {
  auto* run = static_cast<WindowRun*>(arg);
  if (run->frame()) return;
  emscripten_cancel_main_loop();
  const int code = run->finish();
  delete run;
  std::cout << "mallcart: the run ended (exit code " << code << ")" << std::endl;
}
#endif

}  // namespace

int run_window(GameRuntime& runtime, std::optional<replay::Replay> recording, std::string replay_name) {
  int code = 0;
  std::unique_ptr<WindowRun> run =
      WindowRun::open(runtime, std::move(recording), std::move(replay_name), code);
  if (!run) return code;
#ifdef __EMSCRIPTEN__
  // Paced by the browser's animation frames (fps 0). The call returns at once and the run outlives it, so
  // `runtime` must outlive main() too. It does not unwind main() by throwing: main() may be resuming from
  // a settings-store write that waited for the browser's storage, and a throw there reaches the page as
  // an uncaught error.
  emscripten_set_main_loop_arg(browser_frame, run.release(), 0, false);
  return 0;
#else
  while (run->frame()) {
  }
  return run->finish();
#endif
}

}  // namespace app

std::unique_ptr<engine::AudioBackend> app::make_device_audio_backend(const std::function<void(const std::string&)>& log) {
  return engine::make_sdl_audio_backend(log);
}
