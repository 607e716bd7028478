#include "app/headless_runner.h"

#include <iostream>

#include "app/game_runtime.h"
#include "app/run_driver.h"

namespace app {

namespace {
constexpr long kDefaultFrames = 600;
}

int run_headless(GameRuntime& runtime, std::optional<replay::Replay> recording, std::string replay_name) {
  const RunOptions& o = runtime.options();
  // --seconds counts game time; a result dialog stops game time, so real time bounds the run as well.
  const long max_frames = o.frames ? *o.frames
                          : o.seconds ? static_cast<long>(*o.seconds * o.fps * 4 + o.fps * 60)
                                      : kDefaultFrames;
  // Whatever file is bad, the game's own or one a test named, a headless run was given bad input.
  auto config = RunDriver::read_config(runtime);
  if (!config) {
    std::cerr << "mallcart: " << config.error().text() << "\n";
    return 2;
  }
  auto created = RunDriver::create(runtime, std::move(*config),
                                   recording ? std::nullopt : std::optional<long>(max_frames),
                                   std::move(recording), std::move(replay_name));
  if (!created) {
    std::cerr << "mallcart: " << created.error().text() << "\n";
    return 2;
  }
  std::unique_ptr<RunDriver> driver = std::move(*created);
  const double dt = 1.0 / o.fps;
  while (driver->want_frame() && driver->scripted_input()) driver->frame(dt);
  return driver->finish(0);
}

}  // namespace app
