// Plays the game in a desktop window: real time paces the frames unless a frame count is given, in which
// case every frame advances exactly 1/fps so a scripted window run matches the headless one.
#include <chrono>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <iostream>
#include <optional>

#include "app/desktop/desktop_front_end.h"
#include "app/desktop/frame_times.h"
#include "app/game_runtime.h"
#include "app/ghost_track.h"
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

}  // namespace

int run_window(GameRuntime& runtime, std::optional<replay::Replay> recording, std::string replay_name) {
  const RunOptions& o = runtime.options();
  DesktopSettings settings;
  settings.vsync = !o.bench_frames;  // a benchmark measures the work of a frame, not the display's rate
  DesktopFrontEnd window;
  if (auto opened = window.open(o.width, o.height, "Mallcart", settings); !opened) {
    std::cerr << "mallcart: " << opened.error().text() << "\n";
    return 1;
  }
  if (auto started = runtime.start(); !started) {
    std::cerr << "mallcart: " << started.error().text() << "\n";
    return 1;
  }
  const std::optional<long> frame_limit = o.bench_frames ? o.bench_frames : o.frames;
  // The game's own configuration missing is a broken install (1); a file the player named is bad input (2).
  auto config = RunDriver::read_config(runtime);
  if (!config) {
    std::cerr << "mallcart: " << config.error().text() << "\n";
    return 1;
  }
  auto created = RunDriver::create(runtime, std::move(*config), frame_limit, std::move(recording),
                                   std::move(replay_name));
  if (!created) {
    std::cerr << "mallcart: " << created.error().text() << "\n";
    return 2;
  }
  std::unique_ptr<RunDriver> driver = std::move(*created);
  engine::World& world = runtime.world();
  pkg::AdNetwork* ads = world.service<pkg::AdNetwork>();
  const double fixed_dt = 1.0 / o.fps;
  const bool fixed_steps = frame_limit.has_value() || o.seconds.has_value();
  FrameTimes times, game_times;  // whole frames, and the game's share of them (input, behaviours, physics)
  using Clock = std::chrono::steady_clock;
  Clock::time_point last = Clock::now();
  int loading_shots = 0;
  bool loading_seen = false;
  Ghost ghost;
  auto overlay = [&] {
    FrameOverlay shown{driver->keys().held(), ads, driver->focus().focused()};
    ghost.show(world, *driver, shown);
    return shown;
  };
  for (bool first = true; driver->want_frame(); first = false) {
    const Clock::time_point start = Clock::now();
    WindowEvents events;
    // A replay plays its recording's input; the window's own only closes it and toggles the screen.
    engine::Input own_input;
    if (!window.poll_events(driver->replaying() ? own_input : world.input(), &events)) break;
    if (events.toggle_fullscreen) window.set_fullscreen(!window.fullscreen());
    // A script's pointer steps are input like the mouse's: adverts on screen take them first.
    if (!driver->scripted_input()) break;
    if (ads && !driver->replaying()) window.filter_advert_input(world.input(), *ads);
    // A level left running behind another window would run its clock out: the scene's pause path takes it.
    if (events.focus_lost) driver->focus_lost();
    // Real time between frames, capped so a stall (window drag, debugger) does not fast-forward the game.
    const double real_dt = std::min(std::chrono::duration<double>(start - last).count(), 0.1);
    last = start;
    driver->frame(fixed_steps || first ? fixed_dt : real_dt);
    game_times.add(std::chrono::duration<double>(Clock::now() - start).count());
    window.render(world, overlay());
    for (const std::string& path : driver->take_script_screenshots())
      if (auto saved = window.screenshot(path); !saved) world.log(saved.error().text());
    if (events.screenshot) {
      const std::string path = screenshot_path(o);
      if (auto saved = window.screenshot(path)) {
        world.log("screenshot saved to " + path);
      } else {
        world.log(saved.error().text());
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
        if (auto saved = window.screenshot((fs::path(o.loading_screenshots_dir) / name).string()); !saved)
          world.log(saved.error().text());
      }
      loading_seen = loading;
    }
    window.present();
    times.add(std::chrono::duration<double>(Clock::now() - start).count());
  }

  int code = 0;
  if (!o.screenshot_file.empty()) {
    // The presented buffer is gone; draw the final state once more and keep it.
    window.render(world, overlay());
    if (auto saved = window.screenshot(o.screenshot_file); !saved) {
      std::cerr << "mallcart: " << saved.error().text() << "\n";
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
  return driver->finish(code);
}

}  // namespace app

std::unique_ptr<engine::AudioBackend> app::make_device_audio_backend(const std::function<void(const std::string&)>& log) {
  return engine::make_sdl_audio_backend(log);
}
