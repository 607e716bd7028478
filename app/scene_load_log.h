#pragma once
// What the World holds right after each scene load, for soak runs that look for leaks: a scene loaded again
// must come back to the same objects, components, timed sequences, delayed calls, bodies and agents as the
// last time it loaded, and memory must not creep up from one load to the next.
//
// A record is taken once the new scene has run its first frame, so the behaviours' start-up work (objects
// they activate, sequences and calls they start) is in it, and once the bodies it enabled have joined the
// simulation, which happens at the next fixed step and so one frame later on some loads. A run that loads
// scenes for hours keeps its first records and its latest ones and counts the ones dropped between them, so
// the report stays small.
#include <cstddef>
#include <cstdint>
#include <deque>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

namespace engine {
class World;
}

namespace app {

struct SceneLoadRecord {
  std::string scene;
  int level = 0;  // the level in play in a gameplay scene, else 0
  std::uint64_t frame = 0;
  double game_seconds = 0.0;
  std::size_t objects = 0;
  std::size_t components = 0;
  // Timed sequences of the scene's own behaviours, and of those on objects that survive loads (the ad
  // manager's, whose waits follow the adverts and so differ from one load of a scene to the next).
  std::size_t sequences = 0;
  std::size_t persistent_sequences = 0;
  std::size_t delayed_calls = 0;
  std::size_t physics_bodies = 0;
  std::size_t nav_agents = 0;
  double rss_mb = 0.0;
  double rss_anon_mb = 0.0;
  double heap_mb = 0.0;
  nlohmann::json to_json() const;
};

// What `world` holds now, with this process's memory.
SceneLoadRecord take_scene_load_record(const engine::World& world, int level);

class SceneLoadLog {
 public:
  // Records kept from the start of the run and, separately, the latest ones.
  static constexpr std::size_t kFirstKept = 200;
  static constexpr std::size_t kLatestKept = 200;
  // While the clock stands still no step builds the pending bodies; the record is taken without them then.
  static constexpr int kMaxFramesToSettle = 30;

  // Room for the first records is taken at once, so a long run does not move them around the heap.
  SceneLoadLog() { first_.reserve(kFirstKept); }

  // The first scene is in place before the first frame; call once then.
  void started(const engine::World& world);
  // Call after every frame: true when a newly loaded scene is ready to be recorded.
  bool due(const engine::World& world);
  void record(const engine::World& world, int level) { keep(take_scene_load_record(world, level)); }

  // Every kept record in load order.
  std::vector<SceneLoadRecord> records() const;
  std::size_t omitted() const { return omitted_; }
  nlohmann::json report() const;

 private:
  void keep(SceneLoadRecord record);

  std::size_t loads_seen_ = 0;
  bool waiting_ = false;  // a scene was loaded and has no record yet
  int frames_waited_ = 0;
  std::vector<SceneLoadRecord> first_;
  std::deque<SceneLoadRecord> latest_;
  std::size_t omitted_ = 0;
};

}  // namespace app
