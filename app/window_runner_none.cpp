// Builds without the desktop front-end can only run headless.
#include <iostream>

#include "app/game_runtime.h"
#include "app/window_runner.h"
#include "engine/audio/silent_audio_backend.h"

namespace app {
int run_window(GameRuntime&, std::optional<replay::Replay>, std::string) {
  std::cerr << "mallcart: this build has no window; run with --headless\n";
  return 2;
}
}  // namespace app

std::unique_ptr<engine::AudioBackend> app::make_device_audio_backend(const std::function<void(const std::string&)>&) {
  return std::make_unique<engine::SilentAudioBackend>();
}
