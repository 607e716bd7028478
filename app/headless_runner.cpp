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
  std::string error;
  int code = 0;
  std::unique_ptr<RunDriver> driver =
      RunDriver::create(runtime, recording ? std::nullopt : std::optional<long>(max_frames), error, code,
                        std::move(recording), std::move(replay_name));
  if (!driver) {
    std::cerr << "mallcart: " << error << "\n";
    return code;
  }
  const double dt = 1.0 / o.fps;
  while (driver->want_frame() && driver->scripted_input()) driver->frame(dt);
  return driver->finish(0);
}

}  // namespace app
