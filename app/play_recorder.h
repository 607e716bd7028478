#pragma once
// Recording the levels a run plays, and playing a recording back with its state checked every second.
//
// A play starts in the first frame of a level (a freshly loaded gameplay scene) and ends with the frame in
// which the level shows its result, or asks for another scene, or when the run ends. The input is taken as
// the frame sees it, just before the menu focus and the key bindings act on it (they act again, the same
// way, when the play is replayed); buttons that scripts and the autopilot press by path are kept as presses.
#include <cstddef>
#include <functional>
#include <optional>
#include <string>

#include "app/replay_file.h"
#include "engine/scene/input.h"

namespace engine {
class World;
}

namespace app {

class KeyBindings;

// The level's state as a replay checks it; `frame` and `second` are left to the caller.
replay::Sample sample_state(const engine::World& world);
// Empty when the two agree; else what differs, e.g. "the cart pose (recorded 1.5 0 3, replayed 1.5 0 2.9),
// the timer (recorded 87.3, replayed 86.1)". `world` names the civilians of `now`.
std::string sample_difference(const replay::Sample& recorded, const replay::Sample& now,
                              const engine::World& world);

// `in` as the frame reads it, every key held through set_key, as a replay feeds it: which keyboard key the
// player typed, and the key map that made it this key, are the front-end's business.
engine::Input input_as_seen(const engine::Input& in);
// The events that take input `from` (as a frame ended) to `to` (as the next frame sees it); applied to
// input_as_seen(from) they give what `to` reads.
std::vector<replay::Event> input_events(const engine::Input& from, const engine::Input& to);
// Applies key, axis, pointer and back events to `input`; presses and focus-lost go to the callbacks.
void apply_events(const std::vector<replay::Event>& events, engine::Input& input,
                  const std::function<void(const std::string&)>& press,
                  const std::function<void()>& focus_lost);

class PlayRecorder {
 public:
  // `folder`: where plays go (<data-dir>/replays), the newest kKept kept. `named_file` (--record), if given,
  // takes the run's first play instead.
  static constexpr std::size_t kKept = 50;
  PlayRecorder(std::string folder, std::string named_file);

  // Call once before the first frame and after every frame: ends a play that is over (and writes it),
  // starts one when a level has just come up.
  void look(engine::World& world);
  // A button pressed by its path, in this frame before the tick.
  void pressed(const std::string& path);
  void focus_lost();
  // Just before the tick: this frame's input and time.
  void before_tick(engine::World& world, double real_delta);
  // The run ends: a play still going is written.
  void finish(engine::World& world);
  bool recording() const { return play_.has_value(); }
  // The play being recorded (level, cart, its start), or nullptr.
  const replay::Replay* play() const { return play_ ? &*play_ : nullptr; }
  // Plays begun so far; a new number is a new play.
  std::size_t plays_started() const { return plays_started_; }
  // Game seconds since the play began.
  double play_seconds(const engine::World& world) const;
  const std::string& folder() const { return folder_; }
  // Files written so far, in order.
  const std::vector<std::string>& written() const { return written_; }

 private:
  void start(engine::World& world);
  void write(engine::World& world);

  std::string folder_;
  std::string named_file_;
  std::optional<replay::Replay> play_;
  std::size_t loads_seen_ = static_cast<std::size_t>(-1);
  std::int64_t start_ticks_ = 0;
  std::uint32_t last_second_ = 0;
  replay::Frame pending_;
  engine::Input baseline_;
  std::vector<std::string> written_;
  std::size_t plays_started_ = 0;
};

class PlayReplayer {
 public:
  explicit PlayReplayer(replay::Replay replay) : replay_(std::move(replay)) {}
  // Before the first frame: the input held when the recording started.
  void begin(engine::World& world);
  bool done() const { return next_ >= replay_.frames.size(); }
  // This frame's recorded input into the World; its time in seconds comes back.
  double input(engine::World& world, KeyBindings& keys);
  // After the tick: empty, or the one line that names the second and what differs.
  std::string check(const engine::World& world);
  std::size_t samples_checked() const { return samples_checked_; }
  const replay::Replay& recording() const { return replay_; }

 private:
  replay::Replay replay_;
  std::size_t next_ = 0;
  std::size_t next_sample_ = 0;
  std::size_t samples_checked_ = 0;
};

}  // namespace app
