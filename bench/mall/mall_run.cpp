/*
 * Runs one autopiloted headless game for measurement and tells how much its crowd moves. Starting
 * builds the runtime in a scratch directory, then the autopilot, and then reloads the scene if
 * another population is wanted. After that each frame lets the autopilot act before and after the
 * game's own frame, with the two timed apart. Warm-up frames also record where walkers are sent,
 * and a Movement object can sample the same world between frames. The component pointers used as
 * keys belong to the scene as it is after the reload.
 */
#include "bench/mall/mall_run.h"

#include <unistd.h>

#include <atomic>
#include <chrono>
#include <glm/geometric.hpp>

#include "app/autopilot.h"
#include "app/game_runtime.h"
#include "engine/nav/nav_agent.h"
#include "engine/scene/scene_file.h"
#include "engine/scene/world.h"
#include "packages/waypoint/path_mover.h"
#include "tests/support/scratch_dir.h"

namespace bench {

namespace fs = std::filesystem;

namespace {

// Compares the type name first, which is what allows the static_cast. The list is gathered anew on
// each call because components can be switched on and off during play.
std::vector<engine::NavAgent*> active_agents(const engine::World& world) {
  std::vector<engine::NavAgent*> out;
  for (engine::Component* c : world.components())
    if (c->type_name() == engine::NavAgent::kTypeName && c->active_and_enabled())
      out.push_back(static_cast<engine::NavAgent*>(c));
  return out;
}

std::vector<pkg::PathMover*> active_movers(const engine::World& world) {
  std::vector<pkg::PathMover*> out;
  for (engine::Component* c : world.components())
    if (c->type_name() == pkg::PathMover::kTypeName && c->active_and_enabled())
      out.push_back(static_cast<pkg::PathMover*>(c));
  return out;
}

}  // namespace

// Reads the scene file again, since copies are made from its JSON, while the world still holds the
// loaded scene that supplies positions and activity. The world is replaced only after the copies
// were made, so an error before that leaves it as it was.
engine::Status repopulate(engine::World& world, int level, PopulationScale scale) {
  const int index = world.scene_index();
  const engine::SceneListEntry entry = world.scene_list().scenes[index];
  auto data = engine::load_scene((fs::path(world.settings().asset_root) / entry.file).string(),
                                 world.settings().asset_root);
  if (!data) return data.errors();
  // Level names have two digits: 8 gives "Level08" and 15 gives "Level15".
  const std::string level_name = (level < 10 ? "Level0" : "Level") + std::to_string(level);
  std::string level_path;
  // The object below "Levels/" is preferred over one at the root. If neither exists the path stays
  // empty, and activity in the loaded scene alone decides what counts.
  for (const char* parent : {"Levels/", ""})
    if (const engine::SceneObject* o = world.find(parent + level_name); o && level_path.empty())
      level_path = o->path();
  auto objects = add_copies(data->objects, world, scale, level_path);
  if (!objects) return objects.errors();
  data->objects = std::move(*objects);
  // Remembers where the log ends, so that the first line added by the load can serve as the reason
  // for a failure.
  const std::size_t lines = world.log_lines().size();
  world.load_scene_now(*data, entry.name, index);
  // The load's outcome is read from the world: it must show the scene that was asked for.
  if (world.scene_index() != index || world.scene_name() != entry.name) {
    std::string why = "the scene with copies did not load";
    if (world.log_lines().size() > lines) why += ": " + world.log_lines()[lines];
    return engine::Error{entry.file, "", why};
  }
  return engine::Ok{};
}

MallRun::MallRun() = default;

// The autopilot goes before the runtime it was playing.
MallRun::~MallRun() {
  autopilot_.reset();
  runtime_.reset();  // closes the store before its directory goes
  // With an error code, a directory that cannot be removed does not throw out of the destructor.
  std::error_code ec;
  fs::remove_all(data_dir_, ec);
}

// The run is built in place and handed over only when complete. On an early error its destructor
// closes whatever was started and removes the directory.
engine::Result<std::unique_ptr<MallRun>> MallRun::start(int level, PopulationScale scale) {
  std::unique_ptr<MallRun> run(new MallRun());
  run->data_dir_ = testsupport::make_scratch_dir("mall-bench");
  if (run->data_dir_.empty())
    return engine::Error{"", "", "cannot make a data directory under " + fs::temp_directory_path().string()};

  app::RunOptions o;
  o.headless = true;
  // The window's frame poses the figures: so does the measured one.
  o.pose_joints_headless = true;
  o.autoplay = true;
  o.data_dir = run->data_dir_.string();
  o.level = level;
  o.vehicle = 1;
  run->runtime_ = std::make_unique<app::GameRuntime>(o);
  if (auto started = run->runtime_->start(); !started) return started.errors();
  engine::World& world = run->runtime_->world();
  auto autopilot = app::Autopilot::from_options(o, world.settings().asset_root);
  if (!autopilot) return autopilot.errors();
  run->autopilot_ = std::make_unique<app::Autopilot>(std::move(*autopilot));

  if (scale.multiple()) {
    if (auto copied = repopulate(world, level, scale); !copied) return copied.errors();
  }
  // Taken after the possible reload, so that the reload is not mistaken for leaving the level.
  run->scenes_at_start_ = world.scenes_loaded().size();
  return run;
}

engine::World& MallRun::world() { return runtime_->world(); }

// Four time stamps split the frame. If the spans are 1, 4 and 1 ms, this returns 0.004 and adds
// 0.002 to the autopilot's seconds.
double MallRun::frame() {
  engine::World& w = world();
  using Clock = std::chrono::steady_clock;
  const auto t0 = Clock::now();
  autopilot_->before_frame(w);
  const auto t1 = Clock::now();
  runtime_->frame(kFrame);
  const auto t2 = Clock::now();
  autopilot_->after_frame(w);
  const auto t3 = Clock::now();
  autopilot_seconds_ += std::chrono::duration<double>((t1 - t0) + (t3 - t2)).count();
  return std::chrono::duration<double>(t2 - t1).count();
}

// The frame times are dropped, but the autopilot's seconds still add up, so a caller measuring it
// must take the difference from after the warm-up.
void MallRun::warm_up(int frames) {
  for (int i = 0; i < frames; ++i) {
    frame();
    note_targets();
  }
}

// Each list begins with the place where the walker was first seen, so a list of one entry means it
// was not sent anywhere notable. A destination is added when it lies more than 1 m from the last
// one noted, which keeps an unchanged target from being repeated every frame.
void MallRun::note_targets() {
  for (engine::NavAgent* a : active_agents(world())) {
    auto& list = targets_[a];
    if (list.empty()) list.push_back(a->object().position());
    const auto d = a->destination();
    if (d && glm::distance(*d, list.back()) > 1.0f) list.push_back(*d);
  }
}

int MallRun::civilians() const { return static_cast<int>(active_agents(runtime_->world()).size()); }
int MallRun::cars() const { return static_cast<int>(active_movers(runtime_->world()).size()); }

// Compares for difference from the count at the start; a level result also ends the measurement
// even when the scene is still the same.
bool MallRun::left_the_level() const {
  return runtime_->world().scenes_loaded().size() != scenes_at_start_ || !runtime_->level_result().empty();
}

// Samples at once, so that travel is measured from the moment of construction.
Movement::Movement(engine::World& world) : world_(world) { sample(); }

// Adds the straight distance since the previous sample, so turns between two samples are cut
// short. Something first seen later starts with no travel. One that is inactive at a sample keeps
// its last position and total.
void Movement::sample() {
  auto note = [this](const void* key, glm::vec3 p, bool car) {
    auto [it, fresh] = last_and_travel_.try_emplace(key, p, 0.0f);
    if (!fresh) {
      it->second.second += glm::distance(it->second.first, p);
      it->second.first = p;
    }
    is_car_[key] = car;
  };
  for (engine::NavAgent* a : active_agents(world_)) {
    note(a, a->object().position(), false);
    if (a->destination()) sent_.insert(a);
  }
  for (pkg::PathMover* m : active_movers(world_)) note(m, m->object().position(), true);
}

// Adds one for each walker strictly beyond the distance. Sampling writes both maps under the same
// key, so at() finds its entry.
int Movement::walkers_moved(float metres) const {
  int n = 0;
  for (const auto& [key, v] : last_and_travel_) n += !is_car_.at(key) && v.second > metres;
  return n;
}

int Movement::cars_moved(float metres) const {
  int n = 0;
  for (const auto& [key, v] : last_and_travel_) n += is_car_.at(key) && v.second > metres;
  return n;
}

}  // namespace bench
