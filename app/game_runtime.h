#pragma once
// One run of the game, headless or windowed: the settings store, the platform services, the World with its
// systems, the flow's scene list and the first scene. The front-ends only feed input and call frame().
#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <utility>

#include "app/run_options.h"
#include "app/scene_load_log.h"
#include "engine/render/view_occluder.h"
#include "engine/scene/world.h"

namespace engine {
class AudioBackend;
}  // namespace engine

namespace app {

struct Services;

class GameRuntime {
 public:
  explicit GameRuntime(RunOptions options);
  ~GameRuntime();

  // Before start(): the World's clock starts where this one stood (a replay resumes its recording's clock).
  void start_clock_at(const engine::Clock& clock, std::int64_t physics_backlog_ticks) {
    start_clock_ = {clock, physics_backlog_ticks};
  }
  // Opens the store, builds the World and loads the first scene, or gives the one error to show (a first
  // scene with more problems says how many more, and how to list them).
  engine::Status start();
  // One frame of real_delta seconds: platform services first, then the World; last, the figures the
  // drawing camera shows are posed and the others, out of its view or behind a ViewOccluder, left out
  // (engine::pose_figures_in_sight).
  void frame(double real_delta);
  // Width / height of the picture the frame is drawn into (the window's, which may change); by default
  // that of the options' size.
  void set_view_aspect(float aspect) { view_aspect_ = aspect; }

  engine::World& world() { return *world_; }
  const RunOptions& options() const { return options_; }
  // The run should end: the game asked to quit, or a level showed its result under --exit-on-result.
  bool finished() const;
  // Empty while every scene change the game asked for happened; else the one line that ends the run: the
  // scene file and the place of its first problem. The game would sit on the old scene for good, so the run
  // stops at once and exits as failed.
  std::string scene_load_error() const;
  // "complete", "failed" or "timeup" once the current level shows a result dialog, else empty.
  std::string level_result() const;
  // The number of the level being played (1-based), 0 outside a level.
  int level_in_play() const;
  nlohmann::json report() const;
  const SceneLoadLog& scene_loads() const { return scene_loads_; }

 private:
  RunOptions options_;
  std::unique_ptr<Services> services_;
  std::unique_ptr<engine::World> world_;
  std::string first_result_;
  std::optional<std::pair<engine::Clock, std::int64_t>> start_clock_;
  SceneLoadLog scene_loads_;
  float view_aspect_ = 16.0f / 9.0f;
  engine::ViewOcclusion occlusion_;  // rebuilt every frame; kept for its storage
};

// The sound device of windowed builds (silent when there is none); builds without a window are silent.
std::unique_ptr<engine::AudioBackend> make_device_audio_backend(const std::function<void(const std::string&)>& log);

}  // namespace app
