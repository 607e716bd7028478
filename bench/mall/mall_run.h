#pragma once
// One headless game run in the mall, started the way `mallcart --headless --level N --autoplay` starts: the
// game runtime with its store, device, physics, navigation, interface, silent audio and ad services, the
// "GamePlay" scene of the main flow with the level's keys written, and the autopilot playing it. The store
// lives in a fresh temporary data directory that goes with the run.
#include <filesystem>
#include <glm/vec3.hpp>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "bench/mall/mall_population.h"

namespace app {
class Autopilot;
class GameRuntime;
}  // namespace app
namespace engine {
class NavAgent;
class World;
}  // namespace engine

namespace bench {

// Loads the world's current scene again with its walkers and cars brought to `scale` (see add_copies), those
// of `level` counted as active, or why the copies cannot be placed or the scene does not load.
engine::Status repopulate(engine::World& world, int level, PopulationScale scale);

class MallRun {
 public:
  static constexpr double kFrame = 1.0 / 60.0;  // [s] the game's frame at 60 Hz

  // An error when the game does not start or the copies cannot be placed. With a scale above 1 the scene is
  // loaded again with the copies added.
  static engine::Result<std::unique_ptr<MallRun>> start(int level, PopulationScale scale);
  ~MallRun();

  // One frame: the autopilot looks and sets its inputs, the game runs the frame. Returns the seconds of the
  // game's frame alone (the autopilot is the player, not the game).
  double frame();
  // Frames before measuring, noting where each walker is sent (see walker_targets()).
  void warm_up(int frames);
  // Seconds the autopilot took over all frames so far (looking at the screen, planning its route).
  double autopilot_seconds() const { return autopilot_seconds_; }
  engine::World& world();
  // Walkers and cars taking part now (active and enabled).
  int civilians() const;
  int cars() const;
  // The scene changed or the level ended since start: frames no longer show a level being played.
  bool left_the_level() const;

  // Destinations each walker was sent to during warm_up(), in order, starting where it stood.
  const std::map<const engine::NavAgent*, std::vector<glm::vec3>>& walker_targets() const { return targets_; }

 private:
  MallRun();
  void note_targets();

  std::filesystem::path data_dir_;
  std::unique_ptr<app::GameRuntime> runtime_;
  std::unique_ptr<app::Autopilot> autopilot_;
  std::size_t scenes_at_start_ = 0;
  double autopilot_seconds_ = 0.0;
  std::map<const engine::NavAgent*, std::vector<glm::vec3>> targets_;
};

// Travel of walkers and cars over a stretch of frames, to tell a crowd under way from one standing still.
class Movement {
 public:
  explicit Movement(engine::World& world);
  void sample();  // call every few frames
  int walkers_moved(float metres) const;
  int cars_moved(float metres) const;
  // Walkers that had somewhere to go at one of the samples; the others stand (at a window, on a bench).
  int walkers_sent() const { return static_cast<int>(sent_.size()); }

 private:
  engine::World& world_;
  std::map<const void*, std::pair<glm::vec3, float>> last_and_travel_;
  std::map<const void*, bool> is_car_;
  std::set<const void*> sent_;
};

}  // namespace bench
