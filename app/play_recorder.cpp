/*
 * Records plays of a level and replays them, checking that the replay runs the same. A play is
 * stored as its starting state, the time step and input events of each frame, and samples of cart,
 * civilians, timer and coins taken as the game clock passes whole seconds. A recorded frame is
 * before_tick, the world's own run, then look, which also starts and ends plays. Replaying calls
 * begin once, then input, the world's run and check for each frame. Both sides share apply_events
 * and sample_state, so events and state mean the same to each.
 */
#include "app/play_recorder.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <filesystem>

#include "app/bit_cast.h"
#include "app/key_bindings.h"
#include "engine/scene/components_of.h"
#include "engine/scene/world.h"
#include "engine/store/settings_store.h"
#include "engine/ui/ui_query.h"
#include "game/core/saved_keys.h"
#include "game/core/scene_names.h"
#include "game/gameplay/game_manager.h"
#include "game/gameplay/level_report.h"
#include "game/gameplay/timer.h"
#include "game/world/civilian_behaviour_script.h"

namespace app {

namespace fs = std::filesystem;
using replay::Event;

namespace {

// Must not exceed 64: the keys held at the start of a play are stored as one bit each in a 64-bit
// mask.
constexpr int kKeys = static_cast<int>(engine::Key::Count);

// FNV-1a over the twelve bytes of the three floats. The bits are hashed rather than the values, so
// the smallest change of position shows, and 0.0 and -0.0 count as different. Shifting the bytes
// out, lowest first, gives the same hash whatever the machine's byte order.
std::uint32_t position_hash(glm::vec3 p) {
  std::uint32_t h = 2166136261u;
  for (int k = 0; k < 3; ++k) {
    std::uint32_t bits = app::bit_cast<std::uint32_t>(p[k]);
    for (int b = 0; b < 4; ++b) {
      h ^= (bits >> (8 * b)) & 0xffu;
      h *= 16777619u;
    }
  }
  return h;
}

// A civilian is the root its behaviour sits under (the behaviour's object is a direct child of it).
std::vector<const engine::SceneObject*> civilians(const engine::World& world) {
  std::vector<const engine::SceneObject*> out;
  for (const game::CivilianBehaviourScript* c : engine::components_of<game::CivilianBehaviourScript>(world)) {
    const engine::SceneObject& o = c->object();
    out.push_back(o.parent() ? o.parent() : &o);
  }
  return out;
}

// Covers the key, axis, pointer and back state that a recording can carry. before_tick relies on
// this to notice input that the events fail to reproduce, so a new kind of input state has to be
// compared here too.
bool same_input(const engine::Input& a, const engine::Input& b) {
  for (int k = 0; k < kKeys; ++k) {
    const auto key = static_cast<engine::Key>(k);
    if (a.key(key) != b.key(key) || a.key_pressed(key) != b.key_pressed(key) ||
        a.key_released(key) != b.key_released(key))
      return false;
  }
  if (a.back_latched() != b.back_latched() || a.axes() != b.axes() ||
      a.pointer_position() != b.pointer_position() || a.pointer_held() != b.pointer_held() ||
      a.pointer_events().size() != b.pointer_events().size())
    return false;
  for (std::size_t i = 0; i < a.pointer_events().size(); ++i)
    if (a.pointer_events()[i].kind != b.pointer_events()[i].kind ||
        a.pointer_events()[i].position != b.pointer_events()[i].position ||
        a.pointer_events()[i].pointer != b.pointer_events()[i].pointer)
      return false;
  return true;
}

// Nine significant digits are enough to tell any two different floats apart, so values that differ
// only in the last bit still print differently.
std::string show(glm::vec3 p) {
  char buf[96];
  std::snprintf(buf, sizeof buf, "%.9g %.9g %.9g", p.x, p.y, p.z);
  return buf;
}

std::string show(float v) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.9g", v);
  return buf;
}

// Sorts by name: names start with the UTC time of the play, so the oldest come first.
void keep_newest(const fs::path& folder, std::size_t kept) {
  std::vector<fs::path> files;
  std::error_code ec;
  for (const auto& entry : fs::directory_iterator(folder, ec))
    if (entry.is_regular_file(ec) && entry.path().extension() == replay::kFileExtension)
      files.push_back(entry.path());
  if (files.size() <= kept) return;
  std::sort(files.begin(), files.end());
  // With five files and kept = 3, i takes 0 and 1, so the two oldest go. Errors land in ec, so a
  // file that cannot be removed does not stop the game.
  for (std::size_t i = 0; i + kept < files.size(); ++i) fs::remove(files[i], ec);
}

// The fields are padded with zeros, so sorting the names as text sorts them by time, as
// keep_newest needs. UTC keeps that order across changes of time zone. Level 3 with cart 1 ends in
// "-level03-cart1".
std::string play_file_name(const replay::Replay& play) {
  const auto now = std::chrono::system_clock::now();
  const std::time_t secs = std::chrono::system_clock::to_time_t(now);
  const long ms = static_cast<long>(
      std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count() % 1000);
  std::tm utc{};
  gmtime_r(&secs, &utc);
  char name[128];
  std::snprintf(name, sizeof name, "%04d%02d%02d-%02d%02d%02d-%03ld-level%02d-cart%d", utc.tm_year + 1900,
                utc.tm_mon + 1, utc.tm_mday, utc.tm_hour, utc.tm_min, utc.tm_sec, ms, play.level, play.cart);
  return name;
}

}  // namespace

// Copies the held state but not the pressed and released marks of the keys. Keys go in before
// end_frame, so that they count as held rather than newly pressed; axes, pointer and back go in
// after it.
engine::Input input_as_seen(const engine::Input& in) {
  engine::Input out;
  for (int k = 0; k < kKeys; ++k)
    if (in.key(static_cast<engine::Key>(k))) out.set_key(static_cast<engine::Key>(k), true);
  out.end_frame();
  for (const auto& [name, value] : in.axes()) out.set_axis(name, value);
  out.set_pointer_position(in.pointer_position());
  out.set_pointer_held(in.pointer_held());
  for (const engine::PointerEvent& e : in.pointer_events()) out.push_pointer(e);
  if (in.back_latched()) out.press_back();
  return out;
}

// Used for recording and for checking, so both read the state in the same way. Where the manager,
// cart, timer or settings store is absent, the field keeps its default value.
replay::Sample sample_state(const engine::World& world) {
  replay::Sample s;
  if (const game::GameManager* gm = game::GameManager::instance.get()) {
    if (const engine::SceneObject* cart = gm->VehicleToDrive.get()) {
      s.cart_position = cart->position();
      s.cart_rotation = cart->rotation();
    }
    if (const game::Timer* timer = gm->timerRef.get()) s.timer = timer->timeLeft;
  }
  if (const auto* store = world.service<engine::SettingsStore>())
    s.coins = store->read_int(game::keys::kGameEconomy, 0);
  // The order is that of the component query, and sample_difference compares by index, so a replay
  // must list the civilians in the same order.
  for (const engine::SceneObject* c : civilians(world)) s.civilians.push_back(position_hash(c->position()));
  return s;
}

// Returns an empty string when the samples agree. Comparison is exact, with no tolerance, because
// a replay is meant to repeat the play bit for bit. `world` must still be in the state `now` was
// taken from, as the paths and positions of civilians are read from it.
std::string sample_difference(const replay::Sample& recorded, const replay::Sample& now,
                              const engine::World& world) {
  std::vector<std::string> parts;
  if (recorded.cart_position != now.cart_position || recorded.cart_rotation != now.cart_rotation)
    parts.push_back("the cart pose (recorded at " + show(recorded.cart_position) + ", replayed at " +
                    show(now.cart_position) + ")");
  if (recorded.civilians.size() != now.civilians.size()) {
    parts.push_back("the civilians (recorded " + std::to_string(recorded.civilians.size()) + ", replayed " +
                    std::to_string(now.civilians.size()) + ")");
  } else {
    for (std::size_t i = 0; i < now.civilians.size(); ++i) {
      if (recorded.civilians[i] == now.civilians[i]) continue;
      const auto live = civilians(world);
      parts.push_back(
          "civilian " + std::to_string(i + 1) + " of " + std::to_string(now.civilians.size()) +
          (i < live.size() ? " (" + live[i]->path() + ", now at " + show(live[i]->position()) + ")" : ""));
      // Only the first civilian that differs is named. The sample holds just a hash, so the
      // recorded position cannot be shown.
      break;
    }
  }
  // Comparing bits lets a NaN match the same NaN, which != on floats would report as a difference.
  if (app::bit_cast<std::uint32_t>(recorded.timer) != app::bit_cast<std::uint32_t>(now.timer))
    parts.push_back("the timer (recorded " + show(recorded.timer) + ", replayed " + show(now.timer) + ")");
  if (recorded.coins != now.coins)
    parts.push_back("the coins (recorded " + std::to_string(recorded.coins) + ", replayed " +
                    std::to_string(now.coins) + ")");
  std::string out;
  for (const std::string& p : parts) out += (out.empty() ? "" : ", ") + p;
  return out;
}

// Lists the events that turn `from` into `to`. Not every change can be expressed: a key that is
// down without a press mark, or an axis that has vanished from `to`, yields no event. before_tick
// finds such cases by applying the list and comparing.
std::vector<Event> input_events(const engine::Input& from, const engine::Input& to) {
  std::vector<Event> out;
  auto key_event = [&](Event::Kind kind, int k) {
    Event e;
    e.kind = kind;
    e.key = static_cast<std::uint8_t>(k);
    out.push_back(e);
  };
  for (int k = 0; k < kKeys; ++k) {
    const auto key = static_cast<engine::Key>(k);
    const bool was = from.key(key), down = to.key(key), pressed = to.key_pressed(key),
               released = to.key_released(key);
    // A frame sees whether a key is down and whether it went down or up since the last frame: a tap inside
    // one frame reads as both. These are the shortest sequences that leave each combination.
    if (pressed && released) {
      key_event(was ? Event::Kind::KeyUp : Event::Kind::KeyDown, k);
      key_event(was ? Event::Kind::KeyDown : Event::Kind::KeyUp, k);
      // Two events bring the key back to where it was, so a third is needed if it ended the other
      // way: up before and down now gives down, up, down.
      if (down != was) key_event(was ? Event::Kind::KeyUp : Event::Kind::KeyDown, k);
    } else if (pressed) {
      // A press of a key that was already down, with no release seen, means the key was swallowed
      // in between; without this event the second KeyDown would find it still held.
      if (was) key_event(Event::Kind::KeySwallowed, k);
      key_event(Event::Kind::KeyDown, k);
    } else if (released) {
      key_event(Event::Kind::KeyUp, k);
    } else if (was && !down) {
      key_event(Event::Kind::KeySwallowed, k);
    }
  }
  for (const auto& [name, value] : to.axes()) {
    auto it = from.axes().find(name);
    if (it != from.axes().end() &&
        app::bit_cast<std::uint32_t>(it->second) == app::bit_cast<std::uint32_t>(value))
      continue;
    Event e;
    e.kind = Event::Kind::Axis;
    e.name = name;
    e.value.x = value;
    out.push_back(e);
  }
  if (to.pointer_position() != from.pointer_position()) {
    Event e;
    e.kind = Event::Kind::PointerMoved;
    e.value = to.pointer_position();
    out.push_back(e);
  }
  if (to.pointer_held() != from.pointer_held()) {
    Event e;
    e.kind = to.pointer_held() ? Event::Kind::PointerHeld : Event::Kind::PointerFree;
    out.push_back(e);
  }
  // `to` is taken to extend the pointer events of `from`, so only those past the old count are
  // new.
  for (std::size_t i = from.pointer_events().size(); i < to.pointer_events().size(); ++i) {
    const engine::PointerEvent& p = to.pointer_events()[i];
    const bool down = p.kind == engine::PointerEvent::Kind::Down;
    Event e;
    if (p.pointer == 0) {
      e.kind = down ? Event::Kind::PointerDown : Event::Kind::PointerUp;
    } else {
      e.kind = down ? Event::Kind::FingerDown : Event::Kind::FingerUp;
      // The number has to fit one byte, and 0 is left to the main pointer. A pointer numbered 300
      // would be stored as 255, and the comparison in before_tick would then drop the play.
      e.key = static_cast<std::uint8_t>(std::clamp(p.pointer, 1, 255));
    }
    e.value = p.position;
    out.push_back(e);
  }
  if (to.back_latched() && !from.back_latched()) {
    Event e;
    e.kind = Event::Kind::Back;
    out.push_back(e);
  }
  return out;
}

// Applies the events in list order, which matters for keys that change more than once in a frame.
// Either callback may be null; its events are then skipped, as before_tick wants when it only
// tests the input.
void apply_events(const std::vector<Event>& events, engine::Input& input,
                  const std::function<void(const std::string&)>& press,
                  const std::function<void()>& focus_lost) {
  for (const Event& e : events) {
    // Keeps a key number beyond the last key within range. Finger events use e.key directly,
    // because there it is a pointer number.
    const auto key = static_cast<engine::Key>(std::min<int>(e.key, kKeys - 1));
    switch (e.kind) {
      case Event::Kind::KeyDown:
        input.set_key(key, true);
        break;
      case Event::Kind::KeyUp:
        input.set_key(key, false);
        break;
      case Event::Kind::KeySwallowed:
        input.swallow_key(key);
        break;
      case Event::Kind::Axis:
        input.set_axis(e.name, e.value.x);
        break;
      case Event::Kind::PointerDown:
        input.push_pointer({engine::PointerEvent::Kind::Down, e.value});
        break;
      case Event::Kind::PointerUp:
        input.push_pointer({engine::PointerEvent::Kind::Up, e.value});
        break;
      case Event::Kind::FingerDown:
        input.push_pointer({engine::PointerEvent::Kind::Down, e.value, e.key});
        break;
      case Event::Kind::FingerUp:
        input.push_pointer({engine::PointerEvent::Kind::Up, e.value, e.key});
        break;
      case Event::Kind::PointerMoved:
        input.set_pointer_position(e.value);
        break;
      case Event::Kind::PointerHeld:
        input.set_pointer_held(true);
        break;
      case Event::Kind::PointerFree:
        input.set_pointer_held(false);
        break;
      case Event::Kind::Back:
        input.press_back();
        break;
      case Event::Kind::Press:
        if (press) press(e.name);
        break;
      case Event::Kind::FocusLost:
        if (focus_lost) focus_lost();
        break;
    }
  }
}

PlayRecorder::PlayRecorder(std::string folder, std::string named_file)
    : folder_(std::move(folder)), named_file_(std::move(named_file)) {}

// Call once after each frame the world has run. It closes the frame before_tick prepared, samples
// if a new second has begun, ends the play if it is over, and only then looks for a new one. A
// restart of the level can therefore end one play and begin the next in a single call.
void PlayRecorder::look(engine::World& world) {
  const std::size_t loads = world.scenes_loaded().size();
  if (play_) {
    play_->frames.push_back(std::move(pending_));
    pending_ = {};
    const std::int64_t elapsed = world.clock().ticks - start_ticks_;
    const auto second = static_cast<std::uint32_t>(elapsed / engine::Clock::kTicksPerSecond);
    // A frame that jumps from second 1 to second 3 gives one sample, marked 3. Its frame number is
    // the count of frames so far, including the one just closed.
    if (second > last_second_) {
      last_second_ = second;
      replay::Sample s = sample_state(world);
      s.frame = play_->frames.size();
      s.second = second;
      play_->samples.push_back(std::move(s));
    }
    const bool over = !game::level_result(world).empty() || loads != loads_seen_ || world.background_load() ||
                      world.scene_name() != game::scenes::kGamePlay;
    if (over)
      write(world);
    else if (play_->frames.size() >= replay::kMaxFrames)
      play_.reset();  // too long to keep
  }
  // Input arriving from here on belongs to the next frame. This comes before start, so the first
  // frame's events are measured from the same input whose held state start stores.
  baseline_ = world.input();
  // A play begins only after a scene load not yet seen. One that ended with a result, grew too
  // long or was dropped by before_tick is not taken up again midway, as its start would be
  // missing.
  if (!play_ && loads != loads_seen_) {
    loads_seen_ = loads;
    if (world.scene_name() == game::scenes::kGamePlay && game::GameManager::instance &&
        game::level_result(world).empty())
      start(world);
  }
}

// Stores what the replay has to begin from: the saved settings, the clock with its physics
// backlog, and the keys, axes and pointer as they stand. Anything left in pending_ came before the
// play and is discarded.
void PlayRecorder::start(engine::World& world) {
  replay::Replay play;
  play.build = replay::build_id();
  if (const auto* store = world.service<engine::SettingsStore>()) {
    play.keys = store->all();
    play.level = store->read_int(game::keys::kLevelNumber, 0);
    play.cart = store->read_int(game::keys::kVehicleNumber, 0);
  }
  play.clock = replay::ClockStart::of(world.clock(), world.physics_backlog_ticks());
  const engine::Input& in = world.input();
  for (int k = 0; k < kKeys; ++k)
    if (in.key(static_cast<engine::Key>(k))) play.held.keys |= std::uint64_t{1} << k;
  for (const auto& [name, value] : in.axes()) play.held.axes.emplace_back(name, value);
  play.held.pointer = in.pointer_position();
  play.held.pointer_held = in.pointer_held();
  start_ticks_ = world.clock().ticks;
  last_second_ = 0;
  pending_ = {};
  play_ = std::move(play);
  ++plays_started_;
}

// Counts game clock time since the latest start, whether or not that play is still being recorded.
double PlayRecorder::play_seconds(const engine::World& world) const {
  return engine::Clock::to_seconds(world.clock().ticks - start_ticks_);
}

// Waits in pending_ until before_tick puts the frame's input events in front of it. Presses
// outside a play are ignored.
void PlayRecorder::pressed(const std::string& path) {
  if (!play_) return;
  Event e;
  e.kind = Event::Kind::Press;
  e.name = path;
  pending_.events.push_back(std::move(e));
}

void PlayRecorder::focus_lost() {
  if (!play_) return;
  Event e;
  e.kind = Event::Kind::FocusLost;
  pending_.events.push_back(e);
}

// Call once per frame, when its input is complete and before the world runs. A second call before
// look would put the input events into the frame twice.
void PlayRecorder::before_tick(engine::World& world, double real_delta) {
  if (!play_) return;
  pending_.delta_ticks = engine::Clock::to_ticks(real_delta);
  std::vector<Event> events = input_events(baseline_, world.input());
  // Rehearses the replay on a scratch input: start from the last frame's state, apply the events,
  // and see whether the world's present input comes out.
  engine::Input check = input_as_seen(baseline_);
  apply_events(events, check, nullptr, nullptr);
  if (!same_input(check, world.input())) {
    // The play could not be replayed faithfully: better none than a false one.
    play_.reset();
    return;
  }
  // Key and pointer state first: presses by path act on the interface at once, which reads no input.
  events.insert(events.end(), std::make_move_iterator(pending_.events.begin()),
                std::make_move_iterator(pending_.events.end()));
  pending_.events = std::move(events);
}

// write empties named_file_ when it uses it, so a name still present here means that no play
// reached write.
void PlayRecorder::finish(engine::World& world) {
  if (play_) write(world);
  if (!named_file_.empty()) world.log("no level was played: nothing recorded into " + named_file_);
}

// Needs play_ to be set, and clears it first, so every way out leaves the recorder ready for
// another play. A play stopped early is written too, with an empty result.
void PlayRecorder::write(engine::World& world) {
  replay::Replay play = std::move(*play_);
  play_.reset();
  play.result = game::level_result(world);
  play.time_left = sample_state(world).timer;
  std::string path;
  std::error_code ec;
  if (!named_file_.empty()) {
    // The named file takes only the first play written; taking the name empties it, so later plays
    // go to the folder, or nowhere if there is none.
    path = std::exchange(named_file_, {});
  } else {
    if (folder_.empty()) return;
    fs::create_directories(folder_, ec);
    const std::string stem = play_file_name(play);
    path = (fs::path(folder_) / (stem + std::string(replay::kFileExtension))).string();
    // If the name is taken, "-2", "-3" and so on are tried until one is free, so an earlier
    // recording in the folder is not overwritten.
    for (int n = 2; fs::exists(path, ec); ++n)
      path = (fs::path(folder_) / (stem + "-" + std::to_string(n) + std::string(replay::kFileExtension)))
                 .string();
  }
  if (auto written = replay::write_file(path, play); !written) {
    world.log("replay not kept: " + written.error().text());
    return;
  }
  written_.push_back(path);
  // Old files are cleared only after a successful write into the folder itself; a named file kept
  // elsewhere removes nothing.
  if (!folder_.empty() && fs::path(path).parent_path() == fs::path(folder_)) keep_newest(folder_, kKept);
}

// Restores the held state that start saved. Call it once before the first frame; the closing
// end_frame makes the keys count as held, not as pressed in that frame.
void PlayReplayer::begin(engine::World& world) {
  engine::Input& input = world.input();
  for (int k = 0; k < kKeys; ++k)
    if (replay_.held.keys & (std::uint64_t{1} << k)) input.set_key(static_cast<engine::Key>(k), true);
  for (const auto& [name, value] : replay_.held.axes) input.set_axis(name, value);
  input.set_pointer_position(replay_.held.pointer);
  input.set_pointer_held(replay_.held.pointer_held);
  input.end_frame();
}

// There must be a frame left, as next_ is not checked here. Returns the recorded time step, which
// the world has to run with for the clock to follow the recording.
double PlayReplayer::input(engine::World& world, KeyBindings& keys) {
  const replay::Frame& f = replay_.frames[next_++];
  apply_events(
      f.events, world.input(), [&world](const std::string& path) { engine::press_by_path(world, path); },
      [&world, &keys] { keys.focus_lost(world); });
  return engine::Clock::to_seconds(f.delta_ticks);
}

// Call after every frame. next_ is by then the number of frames replayed, which matches how look
// numbered the samples: one taken after 60 frames is compared when next_ is 60. If a call is
// missed on a sampled frame, that sample never matches again and later ones are not reached.
std::string PlayReplayer::check(const engine::World& world) {
  if (next_sample_ >= replay_.samples.size() || replay_.samples[next_sample_].frame != next_) return "";
  const replay::Sample& recorded = replay_.samples[next_sample_++];
  ++samples_checked_;
  replay::Sample now = sample_state(world);
  const std::int64_t elapsed = world.clock().ticks - replay_.clock.ticks;
  const auto second = static_cast<std::uint32_t>(elapsed / engine::Clock::kTicksPerSecond);
  std::string what = sample_difference(recorded, now, world);
  // A clock that has drifted is put first, since other differences may follow from it.
  if (second != recorded.second)
    what =
        "the game time (replayed second " + std::to_string(second) + ")" + (what.empty() ? "" : ", " + what);
  if (what.empty()) return "";
  return "second " + std::to_string(recorded.second) + " (frame " + std::to_string(recorded.frame) +
         ") differs: " + what;
}

}  // namespace app
