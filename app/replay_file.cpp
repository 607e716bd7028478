/*
 * Turns a Replay into a compact, check-summed byte string and back, and moves that string to and
 * from disk. encode puts the fields out through Writer, and decode takes them in through Reader in
 * exactly the same order, so a change to one side needs the same change on the other and a new
 * kFormatVersion. Reader keeps its first error and yields zeros from then on, which lets decode
 * read several fields before it tests for failure. write_file and read_file wrap the two and put
 * the path into the errors.
 */
#include "app/replay_file.h"

#include "engine/scene/input.h"

#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "app/bit_cast.h"

namespace app::replay {

// The values are matched by position, so this list has to follow the order in which ClockStart
// takes them.
ClockStart ClockStart::of(const engine::Clock& c, std::int64_t backlog) {
  return {c.frame, c.ticks, c.real_ticks, c.physics_ticks, c.delta_ticks, c.real_delta_ticks, c.time_scale, backlog};
}

// The physics backlog has no place in engine::Clock, so whoever restores a clock from this has to
// take physics_backlog_ticks separately.
engine::Clock ClockStart::clock() const {
  engine::Clock c;
  c.frame = frame;
  c.ticks = ticks;
  c.real_ticks = real_ticks;
  c.physics_ticks = physics_ticks;
  c.delta_ticks = delta_ticks;
  c.real_delta_ticks = real_delta_ticks;
  c.time_scale = time_scale;
  return c;
}

namespace {

constexpr char kMagic[4] = {'M', 'C', 'R', 'P'};
constexpr std::size_t kMaxText = 4096;  // a key name, an axis name or an object path
constexpr std::size_t kMaxCivilians = 4096;
// Every key the engine knows, letters and digits for the player's bindings among them.
constexpr std::uint32_t kKeyCount = static_cast<std::uint32_t>(engine::Key::Count);
static_assert(kKeyCount <= 64, "HeldInput::keys holds a bit per key");
// An event stores an axis as its position here plus one, with 0 left for axes stored by name.
// Reordering the list would change what existing recordings mean.
constexpr std::string_view kAxes[] = {"steer", "throttle", "brake"};

// Text read from a file, safe to print on one line: bytes outside printable ASCII as \xNN.
std::string printable(std::string_view text) {
  std::string out;
  // Only the first 80 bytes are shown. The backslash is escaped as well, so text that already
  // contains \x41 cannot be mistaken for an escape made here.
  for (unsigned char c : text.substr(0, 80)) {
    if (c >= 0x20 && c < 0x7f && c != '\\') {
      out += static_cast<char>(c);
    } else {
      char hex[5];
      std::snprintf(hex, sizeof hex, "\\x%02x", c);
      out += hex;
    }
  }
  return text.size() > 80 ? out + "..." : out;
}

// Mixes in each byte by xor and multiplication, wrapping at 64 bits. encode and decode both depend
// on it, so other constants would make every existing recording fail its check.
std::uint64_t fnv1a(std::string_view bytes) {
  std::uint64_t h = 1469598103934665603ull;
  for (unsigned char c : bytes) {
    h ^= c;
    h *= 1099511628211ull;
  }
  return h;
}

class Writer {
 public:
  void u8(std::uint8_t v) { out_.push_back(static_cast<char>(v)); }
  // Low byte first whatever the machine's own order: 0x1234 in two bytes becomes 34 12.
  void fixed(std::uint64_t v, int bytes) {
    for (int i = 0; i < bytes; ++i) u8(static_cast<std::uint8_t>(v >> (8 * i)));
  }
  // Seven bits to a byte, lowest group first, with the top bit set on every byte but the last. 300
  // becomes AC 02, and values below 128 take one byte.
  void uv(std::uint64_t v) {
    while (v >= 0x80) {
      u8(static_cast<std::uint8_t>(v | 0x80));
      v >>= 7;
    }
    u8(static_cast<std::uint8_t>(v));
  }
  // Folds the sign into the lowest bit so that small negative numbers stay short too: 0, -1, 1, -2
  // become 0, 1, 2, 3.
  void sv(std::int64_t v) { uv((static_cast<std::uint64_t>(v) << 1) ^ static_cast<std::uint64_t>(v >> 63)); }
  void f32(float v) { fixed(app::bit_cast<std::uint32_t>(v), 4); }
  void f64(double v) { fixed(app::bit_cast<std::uint64_t>(v), 8); }
  void str(std::string_view s) {
    uv(s.size());
    out_.append(s);
  }
  std::string& bytes() { return out_; }

 private:
  std::string out_;
};

// Every read checks what is left, and every count is held against the bytes that could carry it, so a
// damaged file ends in one error rather than a huge allocation.
class Reader {
 public:
  explicit Reader(std::string_view in) : in_(in) {}
  bool ok() const { return !error_; }
  // Valid only once ok() is false, since there is no error to refer to before that.
  const engine::Error& error() const { return *error_; }
  std::size_t left() const { return in_.size() - at_; }
  // Only the first failure is kept, because later ones tend to follow from it, and its byte
  // position is where reading stood at that moment.
  void fail(const std::string& what) {
    if (!error_) error_ = engine::Error{"", "byte " + std::to_string(at_), what};
  }
  // After an error this returns 0 without moving on. A zero byte also ends the loop in uv(), so
  // reads after a failure finish quickly.
  std::uint8_t u8() {
    if (!ok()) return 0;
    if (at_ >= in_.size()) {
      fail("the file ends early (truncated)");
      return 0;
    }
    return static_cast<std::uint8_t>(in_[at_++]);
  }
  std::uint64_t fixed(int bytes) {
    std::uint64_t v = 0;
    for (int i = 0; i < bytes; ++i) v |= static_cast<std::uint64_t>(u8()) << (8 * i);
    return v;
  }
  std::uint64_t uv() {
    std::uint64_t v = 0;
    // The shifts 0, 7 and so on to 63 allow ten bytes, as many as 64 bits need. A tenth byte that
    // still announces another is an error.
    for (int shift = 0; shift < 64; shift += 7) {
      const std::uint8_t b = u8();
      v |= static_cast<std::uint64_t>(b & 0x7f) << shift;
      if (!(b & 0x80)) return v;
    }
    fail("a number runs past 64 bits");
    return 0;
  }
  std::int64_t sv() {
    const std::uint64_t v = uv();
    // Undoes the folding of Writer::sv: 3 gives 1 ^ -1, which is -2.
    return static_cast<std::int64_t>(v >> 1) ^ -static_cast<std::int64_t>(v & 1);
  }
  float f32() { return app::bit_cast<float>(static_cast<std::uint32_t>(fixed(4))); }
  double f64() { return app::bit_cast<double>(fixed(8)); }
  std::string str() {
    const std::uint64_t n = uv();
    if (!ok()) return {};
    // Both limits are tested before anything is copied. A length beyond the remaining bytes is
    // reported as truncation even when it also exceeds kMaxText.
    if (n > kMaxText || n > left()) {
      fail(n > left() ? "the file ends early (truncated)" : "a name of " + std::to_string(n) + " bytes");
      return {};
    }
    std::string s(in_.substr(at_, n));
    at_ += n;
    return s;
  }
  // A count of items that take at least `min_bytes` each.
  std::uint64_t count(std::size_t min_bytes, std::uint64_t max, const char* what) {
    // The limit is tested first, which keeps the product below it small. Ten axes of at least 5
    // bytes need 50 bytes left, while a min_bytes of 0 leaves `max` as the only bound. Failure
    // gives 0, so a caller's loop does not run.
    const std::uint64_t n = uv();
    if (!ok()) return 0;
    if (n > max)
      fail(std::to_string(n) + " " + what + " (at most " + std::to_string(max) + ")");
    else if (n * min_bytes > left())
      fail("the file ends early (truncated)");
    return ok() ? n : 0;
  }

 private:
  std::string_view in_;
  std::size_t at_ = 0;
  std::optional<engine::Error> error_;
};

// The numeric value of the kind goes into the file, so renumbering the enumerators changes the
// format. What follows each kind must match read_event.
void write_event(Writer& w, const Event& e) {
  w.u8(static_cast<std::uint8_t>(e.kind));
  switch (e.kind) {
    case Event::Kind::KeyDown:
    case Event::Kind::KeyUp:
    case Event::Kind::KeySwallowed:
      w.u8(e.key);
      break;
    case Event::Kind::Axis: {
      // The engine's own axes by number, others by name.
      const auto known = std::find(std::begin(kAxes), std::end(kAxes), e.name);
      // "throttle" is written as 2 with no name, and an axis outside the list as 0 followed by its
      // name.
      w.u8(static_cast<std::uint8_t>(known == std::end(kAxes) ? 0 : 1 + (known - std::begin(kAxes))));
      if (known == std::end(kAxes)) w.str(e.name);
      w.f32(e.value.x);
      break;
    }
    case Event::Kind::FingerDown:
    case Event::Kind::FingerUp:
      // A finger's number comes first, then the position that it shares with the plain pointer
      // events.
      w.u8(e.key);
      [[fallthrough]];
    case Event::Kind::PointerDown:
    case Event::Kind::PointerUp:
    case Event::Kind::PointerMoved:
      w.f32(e.value.x);
      w.f32(e.value.y);
      break;
    case Event::Kind::Press:
      w.str(e.name);
      break;
    case Event::Kind::PointerHeld:
    case Event::Kind::PointerFree:
    case Event::Kind::Back:
    case Event::Kind::FocusLost:
      break;
  }
}

Event read_event(Reader& r) {
  Event e;
  const std::uint8_t kind = r.u8();
  // The test relies on KeyDown having the lowest value and FingerUp the highest. A kind added
  // outside that range is refused until the bounds are moved.
  if (kind < static_cast<std::uint8_t>(Event::Kind::KeyDown) ||
      kind > static_cast<std::uint8_t>(Event::Kind::FingerUp)) {
    r.fail("unknown input event kind " + std::to_string(kind));
    return e;
  }
  e.kind = static_cast<Event::Kind>(kind);
  switch (e.kind) {
    case Event::Kind::KeyDown:
    case Event::Kind::KeyUp:
    case Event::Kind::KeySwallowed:
      e.key = r.u8();
      if (e.key >= kKeyCount) r.fail("unknown key " + std::to_string(e.key));
      break;
    case Event::Kind::Axis: {
      const std::uint8_t axis = r.u8();
      if (axis > std::size(kAxes)) r.fail("unknown axis " + std::to_string(axis));
      // The range is tested again because fail() only notes the error and execution goes on to
      // this line, where a code above 3 would index past the list.
      e.name = axis == 0 ? r.str() : axis <= std::size(kAxes) ? std::string(kAxes[axis - 1]) : std::string();
      e.value.x = r.f32();
      break;
    }
    case Event::Kind::FingerDown:
    case Event::Kind::FingerUp:
      e.key = r.u8();
      // A read past the end also yields 0, but then the truncation error is already set and stays.
      if (e.key == 0) r.fail("a finger's press of pointer 0");
      [[fallthrough]];
    case Event::Kind::PointerDown:
    case Event::Kind::PointerUp:
    case Event::Kind::PointerMoved:
      e.value.x = r.f32();
      e.value.y = r.f32();
      break;
    case Event::Kind::Press:
      e.name = r.str();
      break;
    default:
      break;
  }
  return e;
}

}  // namespace

// decode compares the whole string, so a recording is accepted only by a build of the same version
// and processor family.
std::string build_id() {
#if defined(__x86_64__)
  constexpr const char* kCpu = "x86_64";
#elif defined(__aarch64__)
  constexpr const char* kCpu = "aarch64";
#else
  constexpr const char* kCpu = "other";
#endif
  return std::string("mallcart ") + MALLCART_VERSION + " " + kCpu;
}

std::string encode(const Replay& replay) {
  Writer w;
  for (char c : kMagic) w.u8(static_cast<std::uint8_t>(c));
  w.fixed(kFormatVersion, 2);
  w.str(replay.build);
  w.str(replay.flow);
  w.uv(static_cast<std::uint64_t>(replay.level));
  w.uv(static_cast<std::uint64_t>(replay.cart));
  w.uv(replay.keys.size());
  for (const auto& [key, value] : replay.keys) {
    w.str(key);
    w.sv(value);
  }
  const ClockStart& c = replay.clock;
  w.uv(c.frame);
  w.sv(c.ticks);
  w.sv(c.real_ticks);
  w.sv(c.physics_ticks);
  w.sv(c.delta_ticks);
  w.sv(c.real_delta_ticks);
  w.f64(c.time_scale);
  w.sv(c.physics_backlog_ticks);
  w.uv(replay.held.keys);
  w.uv(replay.held.axes.size());
  for (const auto& [name, value] : replay.held.axes) {
    w.str(name);
    w.f32(value);
  }
  w.f32(replay.held.pointer.x);
  w.f32(replay.held.pointer.y);
  w.u8(replay.held.pointer_held ? 1 : 0);

  w.uv(replay.frames.size());
  // The frame time last written, starting at 0 as in decode. Frames of 16, 16 and 16 ticks without
  // events become one record with the bit for a new time and the value 16, then a run of 2.
  std::int64_t delta = 0;
  for (std::size_t i = 0; i < replay.frames.size();) {
    const Frame& f = replay.frames[i];
    if (f.delta_ticks == delta && f.events.empty()) {
      std::size_t n = 0;
      // Frame i has just passed the same test, so n is at least 1, and decode can refuse a run of
      // zero.
      while (i + n < replay.frames.size() && replay.frames[i + n].delta_ticks == delta &&
             replay.frames[i + n].events.empty())
        ++n;
      w.u8(0);
      w.uv(n);
      i += n;
      continue;
    }
    const bool new_delta = f.delta_ticks != delta;
    // Bit 1 marks a new frame time and bit 2 a list of events. At least one is set here, which
    // leaves 0 free to mean a run.
    w.u8(static_cast<std::uint8_t>((new_delta ? 1 : 0) | (f.events.empty() ? 0 : 2)));
    if (new_delta) w.uv(static_cast<std::uint64_t>(f.delta_ticks));
    if (!f.events.empty()) {
      w.uv(f.events.size());
      for (const Event& e : f.events) write_event(w, e);
    }
    delta = f.delta_ticks;
    ++i;
  }

  w.uv(replay.samples.size());
  std::uint64_t frame = 0;
  const Sample* previous = nullptr;
  for (const Sample& s : replay.samples) {
    // Only the distance from the previous sample's frame is stored, so the samples must be in
    // ascending frame order.
    w.uv(s.frame - frame);
    frame = s.frame;
    w.uv(s.second);
    for (int k = 0; k < 3; ++k) w.f32(s.cart_position[k]);
    w.f32(s.cart_rotation.w);
    w.f32(s.cart_rotation.x);
    w.f32(s.cart_rotation.y);
    w.f32(s.cart_rotation.z);
    w.f32(s.timer);
    w.sv(s.coins);
    // Most civilians of a level stand or sit still for many seconds: with as many as the sample before, only
    // the ones that moved are written, after a bit for each telling which.
    w.uv(s.civilians.size());
    const bool delta = previous && previous->civilians.size() == s.civilians.size() && !s.civilians.empty();
    w.u8(delta ? 1 : 0);
    if (delta) {
      for (std::size_t k = 0; k < s.civilians.size(); k += 8) {
        std::uint8_t bits = 0;
        // Civilian 10 is bit 2 of the second byte. Unused bits of the last byte stay 0.
        for (std::size_t j = k; j < std::min(k + 8, s.civilians.size()); ++j)
          if (s.civilians[j] != previous->civilians[j]) bits |= static_cast<std::uint8_t>(1u << (j - k));
        w.u8(bits);
      }
    }
    for (std::size_t k = 0; k < s.civilians.size(); ++k)
      if (!delta || s.civilians[k] != previous->civilians[k]) w.fixed(s.civilians[k], 4);
    previous = &s;
  }
  w.str(replay.result);
  w.f32(replay.time_left);
  // The sum is computed before its own bytes are appended, so it covers everything from the magic
  // up to here and has to be the last field.
  w.fixed(fnv1a(w.bytes()), 8);
  return std::move(w.bytes());
}

// Checks go from the outside in: magic, version, build, check sum, then the contents. The first
// pass reads only the header. The second runs over the bytes without the check sum, so that left()
// counts only what belongs to the play.
engine::Result<Replay> decode(std::string_view bytes) {
  auto refuse = [](std::string message) {
    return engine::Result<Replay>(engine::Error{"", "", std::move(message)});
  };
  Reader r(bytes);
  Replay out;
  if (bytes.size() < 6 || std::memcmp(bytes.data(), kMagic, 4) != 0) {
    // Six bytes hold the magic and the version. A shorter file that starts like the magic, such as
    // "MC", counts as cut short, and "AB" as some other kind of file.
    return refuse(bytes.empty() ? "the file is empty"
                  : bytes.size() < 6 && std::string_view(kMagic, std::min<std::size_t>(bytes.size(), 4)) ==
                                            bytes.substr(0, std::min<std::size_t>(bytes.size(), 4))
                      ? "the file ends early (truncated)"
                      : "not a replay file");
  }
  for (int i = 0; i < 4; ++i) r.u8();
  const auto version = static_cast<std::uint16_t>(r.fixed(2));
  // Tested before any further field is read, because the layout after it belongs to the version.
  if (version != kFormatVersion) {
    return refuse("replay format version " + std::to_string(version) + ", this build reads version " +
                  std::to_string(kFormatVersion));
  }
  // The check sum covers the build id as well, but a file of another build is told as such even when the
  // rest of it was cut short.
  out.build = r.str();
  if (r.ok() && out.build != build_id()) {
    return refuse("recorded by \"" + printable(out.build) + "\", this is \"" + build_id() + "\"");
  }
  // The size test comes first, since a file of 6 or 7 bytes would make size() - 8 wrap around.
  if (bytes.size() < 8 ||
      fnv1a(bytes.substr(0, bytes.size() - 8)) != Reader(bytes.substr(bytes.size() - 8)).fixed(8)) {
    // A build id that could not be read gives a more exact message than the check sum would.
    if (!r.ok()) return r.error();
    return refuse("the file is damaged or truncated (its check sum does not match)");
  }
  Reader body(bytes.substr(0, bytes.size() - 8));
  Reader& b = body;
  // Skip the header read above.
  for (int i = 0; i < 6; ++i) b.u8();
  b.str();
  out.flow = b.str();
  // Letters, digits, underscore and hyphen only, so a name with a slash or a dot is refused.
  if (b.ok() && (out.flow.empty() || !std::all_of(out.flow.begin(), out.flow.end(), [](unsigned char c) {
                   return std::isalnum(c) || c == '_' || c == '-';
                 })))
    b.fail("the flow \"" + printable(out.flow) + "\" is not a plain name");
  // count() serves here as a plain number with an upper limit. Its item size of 0 switches off the
  // comparison with the bytes left.
  out.level = static_cast<int>(b.count(0, 1000, "levels"));
  out.cart = static_cast<int>(b.count(0, 1000, "carts"));
  // The smallest entry is two bytes, the length of an empty name and a one-byte value.
  const std::uint64_t keys = b.count(2, 100000, "saved keys");
  for (std::uint64_t i = 0; i < keys && b.ok(); ++i) {
    std::string key = b.str();
    const std::int64_t value = b.sv();
    if (value < INT32_MIN || value > INT32_MAX)
      b.fail("saved key " + printable(key) + " is out of the 32-bit range");
    out.keys.emplace_back(std::move(key), static_cast<std::int32_t>(value));
  }
  ClockStart& c = out.clock;
  c.frame = b.uv();
  c.ticks = b.sv();
  c.real_ticks = b.sv();
  c.physics_ticks = b.sv();
  c.delta_ticks = b.sv();
  c.real_delta_ticks = b.sv();
  c.time_scale = b.f64();
  c.physics_backlog_ticks = b.sv();
  // Written as a negated comparison so that a NaN time scale is refused as well.
  if (b.ok() && (c.ticks < 0 || c.real_ticks < 0 || c.physics_ticks < 0 || !(c.time_scale >= 0.0) ||
                 c.time_scale > 1e6))
    b.fail("the starting clock is out of range");
  const std::uint64_t held_keys = b.uv();
  // The count is compared first because shifting a 64-bit value by 64 is undefined.
  if (kKeyCount < 64 && (held_keys >> kKeyCount)) b.fail("held keys out of range");
  out.held.keys = held_keys;
  const std::uint64_t axes = b.count(5, 64, "axes");
  for (std::uint64_t i = 0; i < axes && b.ok(); ++i) {
    // Read in a statement of its own, as C++ does not fix the order in which call arguments are
    // evaluated and the name precedes the value in the file.
    std::string name = b.str();
    out.held.axes.emplace_back(std::move(name), b.f32());
  }
  out.held.pointer.x = b.f32();
  out.held.pointer.y = b.f32();
  out.held.pointer_held = b.u8() != 0;

  // Not held against the bytes left, because a run stores many frames in a few bytes. kMaxFrames
  // is the bound instead.
  const std::uint64_t frames = b.uv();
  if (b.ok() && frames > kMaxFrames)
    b.fail(std::to_string(frames) + " frames (at most " + std::to_string(kMaxFrames) + ")");
  std::int64_t delta = 0;
  while (b.ok() && out.frames.size() < frames) {
    const std::uint8_t bits = b.u8();
    if (bits == 0) {
      const std::uint64_t n = b.uv();
      if (b.ok() && (n == 0 || n > frames - out.frames.size()))
        b.fail("a run of " + std::to_string(n) + " frames");
      // n is no larger than the number of frames still expected, which also bounds this
      // allocation.
      if (b.ok()) out.frames.resize(out.frames.size() + n, Frame{delta, {}});
      continue;
    }
    if (bits > 3) {
      b.fail("unknown frame record " + std::to_string(bits));
      break;
    }
    Frame f;
    if (bits & 1) {
      const std::uint64_t d = b.uv();
      // Keeps the frame time from turning negative in the cast below.
      if (d > static_cast<std::uint64_t>(INT64_MAX)) b.fail("a frame time out of range");
      delta = static_cast<std::int64_t>(d);
    }
    f.delta_ticks = delta;
    if (bits & 2) {
      const std::uint64_t n = b.count(1, 100000, "input events in a frame");
      if (b.ok() && n == 0) b.fail("a frame record of no events");
      for (std::uint64_t i = 0; i < n && b.ok(); ++i) f.events.push_back(read_event(b));
    }
    out.frames.push_back(std::move(f));
  }
  // 37 bytes is the least a sample takes: 32 for its eight floats, and one each for frame, second,
  // coins, civilian count and the delta flag.
  const std::uint64_t samples = b.count(37, kMaxFrames, "state samples");
  std::uint64_t frame = 0;
  for (std::uint64_t i = 0; i < samples && b.ok(); ++i) {
    Sample s;
    frame += b.uv();
    s.frame = frame;
    const std::uint64_t second = b.uv();
    if (b.ok() && (frame > frames || second > UINT32_MAX)) b.fail("a state sample past the last frame");
    s.second = static_cast<std::uint32_t>(second);
    for (int k = 0; k < 3; ++k) s.cart_position[k] = b.f32();
    s.cart_rotation.w = b.f32();
    s.cart_rotation.x = b.f32();
    s.cart_rotation.y = b.f32();
    s.cart_rotation.z = b.f32();
    s.timer = b.f32();
    const std::int64_t coins = b.sv();
    if (coins < INT32_MIN || coins > INT32_MAX) b.fail("coins out of the 32-bit range");
    s.coins = static_cast<std::int32_t>(coins);
    // An unmoved civilian costs a single bit, so the count cannot be checked against four bytes
    // each and only kMaxCivilians limits it.
    const std::uint64_t civilians = b.count(0, kMaxCivilians, "civilians");
    const std::uint8_t delta = b.u8();
    // Points into the last stored sample, so it must not be used after the push_back below, which
    // may move the samples.
    const std::vector<std::uint32_t>* before = out.samples.empty() ? nullptr : &out.samples.back().civilians;
    if (b.ok() && (delta > 1 || (delta && (!before || before->size() != civilians || civilians == 0))))
      b.fail("a list of civilians that follows no earlier one of its length");
    // A full list starts with every entry marked as moved, so each value is read. A delta list
    // starts with none and takes its marks from the bits.
    std::vector<bool> moved(b.ok() ? civilians : 0, !delta);
    for (std::uint64_t k = 0; delta && k < civilians && b.ok(); k += 8) {
      const std::uint8_t bits = b.u8();
      for (std::uint64_t j = k; j < std::min<std::uint64_t>(k + 8, civilians); ++j)
        moved[j] = bits & (1u << (j - k));
    }
    // An entry is unmarked only in a delta list, for which the check above has made sure that
    // `before` exists and has the same length.
    for (std::uint64_t k = 0; k < civilians && b.ok(); ++k)
      s.civilians.push_back(moved[k] ? static_cast<std::uint32_t>(b.fixed(4)) : (*before)[k]);
    out.samples.push_back(std::move(s));
  }
  out.result = b.str();
  out.time_left = b.f32();
  if (b.ok() && b.left() != 0) b.fail(std::to_string(b.left()) + " bytes after the end of the play");
  if (!b.ok()) return b.error();
  return out;
}

engine::Result<Replay> read_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return engine::Error{path, "", std::string("cannot read: ") + std::strerror(errno)};
  std::ostringstream bytes;
  bytes << in.rdbuf();
  engine::Result<Replay> replay = decode(bytes.str());
  if (replay) return replay;
  engine::Error error = replay.error();
  // decode sees only bytes, so the file name is added here.
  error.file = path;
  return error;
}

engine::Status write_file(const std::string& path, const Replay& replay) {
  const std::string bytes = encode(replay);
  // The temporary file sits beside the target, so the rename stays within one directory and puts
  // the finished file in place in one step. The process id keeps two processes from sharing a
  // temporary file.
  const std::string part = path + ".part" + std::to_string(::getpid());
  {
    std::ofstream out(part, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    // Closed before the test, because buffered data may fail to reach the disk only at this point.
    out.close();
    if (!out) {
      // The error text is taken before the removal below, which can change errno.
      engine::Error error{path, "", std::string("cannot write: ") + std::strerror(errno)};
      std::remove(part.c_str());
      return error;
    }
  }
  std::error_code ec;
  std::filesystem::rename(part, path, ec);
  if (ec) {
    std::remove(part.c_str());
    return engine::Error{path, "", "cannot write: " + ec.message()};
  }
  return engine::Ok{};
}

}  // namespace app::replay
