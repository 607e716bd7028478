#pragma once
// A recorded play of one level: where it started (level, cart, the saved keys, the clock and the held
// input), every frame's time and input events in order, and the state the game had at each second of game
// time, so that playing the frames again can be checked against it.
//
// File layout (little-endian; "uv" is an unsigned LEB128 varint, "sv" a zigzag-coded signed one, "str" a uv
// length and that many bytes, "f32" an IEEE float's bits):
//   "MCRP"  u16 format version  str build id
//   str flow  uv level  uv cart  uv key count {str key, sv value}
//   clock: uv frame, sv ticks, sv real ticks, sv physics ticks, sv delta ticks, sv real delta ticks,
//          f64 time scale, sv physics backlog ticks
//   held input: uv key bits, uv axis count {str name, f32 value}, f32 pointer x, f32 y, u8 held
//   uv frame count, then frame records until that many frames are read:
//     u8 0, uv n           n frames with the last frame time and no input
//     u8 bits (1..3)       one frame: bit 0, uv frame time in clock ticks follows; bit 1, uv event
//                          count and the events follow
//   uv sample count, each: uv frames since the previous sample, uv game second, 7 f32 cart position and
//     rotation (x y z, w x y z), f32 level timer, sv coins, uv civilian count, u8 delta, then with delta 0
//     {u32 civilian hash} for each, with delta 1 (as many civilians as the sample before) a bit per
//     civilian (u8 each for eight, lowest bit first) and the u32 hashes of those whose bit is set
//   str result ("complete", "failed", "timeup", or empty when the play ended before one), f32 the level
//   timer's time left at the end
//   u64 FNV-1a of every byte before it
// An event is a u8 kind and its data: key down/up/swallowed (u8 key), axis (u8 1 steer, 2 throttle,
// 3 brake, or 0 and str name; f32 value), pointer
// down/up/moved (f32 x, f32 y), pointer held/let go, back key, press (str object path), focus lost, a
// further finger's press down/up (u8 pointer, f32 x, f32 y).
#include <cstdint>
#include <glm/gtc/quaternion.hpp>
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/base/error.h"
#include "engine/time/clock.h"

namespace app::replay {

inline constexpr std::uint16_t kFormatVersion = 1;
inline constexpr std::string_view kFileExtension = ".mcreplay";
// A play longer than this (over 19 hours at 60 frames a second) is not kept; a reader refuses more.
inline constexpr std::uint64_t kMaxFrames = 1u << 22;

// What a replay's exactness depends on besides the game's own code and data (which a replay is there to
// check): the game's version and the processor family's floating point. Other builds are refused.
std::string build_id();

struct Event {
  enum class Kind : std::uint8_t {
    KeyDown = 1,
    KeyUp,
    KeySwallowed,  // let go without a release (something in front of the game took it)
    Axis,
    PointerDown,
    PointerUp,
    PointerMoved,
    PointerHeld,
    PointerFree,
    Back,
    Press,  // an interface button pressed by its object path (scripts, the autopilot)
    FocusLost,
    FingerDown,  // a press of a pointer other than 0 (a second finger): its number in `key`
    FingerUp,
  };
  Kind kind = Kind::KeyDown;
  std::uint8_t key = 0;   // engine::Key; the pointer of a finger's press
  std::string name;       // axis name or object path
  glm::vec2 value{0.0f};  // axis value in x; pointer position in interface units
  bool operator==(const Event&) const = default;
};

struct Frame {
  std::int64_t delta_ticks = 0;  // real time of the frame, in clock ticks
  std::vector<Event> events;
  bool operator==(const Frame&) const = default;
};

// The game's state at the end of a frame in which a whole second of the level's game time was reached.
struct Sample {
  std::uint64_t frame = 0;   // frames of the play up to and including this one
  std::uint32_t second = 0;  // whole game seconds since the play started
  glm::vec3 cart_position{0.0f};
  glm::quat cart_rotation{1.0f, 0.0f, 0.0f, 0.0f};
  float timer = 0.0f;  // the level timer's time left
  std::int32_t coins = 0;
  std::vector<std::uint32_t> civilians;  // a hash of each civilian's position, in the order they were made
  bool operator==(const Sample&) const = default;
};

struct ClockStart {
  std::uint64_t frame = 0;
  std::int64_t ticks = 0, real_ticks = 0, physics_ticks = 0, delta_ticks = 0, real_delta_ticks = 0;
  double time_scale = 1.0;
  std::int64_t physics_backlog_ticks = 0;
  bool operator==(const ClockStart&) const = default;

  // The World's clock as a play starts, and back: what a replay resumes from.
  static ClockStart of(const engine::Clock& clock, std::int64_t physics_backlog_ticks);
  engine::Clock clock() const;
};

struct HeldInput {
  std::uint64_t keys = 0;  // bit per engine::Key held down
  std::vector<std::pair<std::string, float>> axes;
  glm::vec2 pointer{0.0f};
  bool pointer_held = false;
  bool operator==(const HeldInput&) const = default;
};

struct Replay {
  std::string build;
  std::string flow = "main";
  int level = 0;
  int cart = 0;
  std::vector<std::pair<std::string, std::int32_t>> keys;  // every saved key at the start
  ClockStart clock;
  HeldInput held;
  std::vector<Frame> frames;
  std::vector<Sample> samples;
  std::string result;      // how the level ended: "complete", "failed", "timeup"; empty when it did not
  float time_left = 0.0f;  // on the level timer when the play ended
  bool operator==(const Replay&) const = default;
};

std::string encode(const Replay& replay);
// The error says what is wrong and, for a damaged body, at which byte (its place: "byte 812"); it names no
// file. A file of another format version or build is refused before its body is read.
engine::Result<Replay> decode(std::string_view bytes);

// As decode, with the error's file set to `path`.
engine::Result<Replay> read_file(const std::string& path);
// Writes through a temporary file beside it and a rename, so a reader never meets half a file.
engine::Status write_file(const std::string& path, const Replay& replay);

}  // namespace app::replay
