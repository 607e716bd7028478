// The replay file: what is written reads back the same, and a file of another version or build, a damaged
// or a cut-short one is refused with one line; the input a frame saw is rebuilt exactly from its events.
#include "app/replay_file.h"

#include <gtest/gtest.h>

#include <functional>

#include "app/play_recorder.h"
#include "engine/scene/input.h"

namespace {

using app::replay::Event;
using engine::Key;

// Covers the replay format and the input events it stores. One sample replay with every section
// filled is encoded, decoded and compared, then its bytes are altered or cut to see that decoding
// fails with a short reason. The input test needs no file: it plays steps on an engine::Input,
// lets input_events work out what changed since the frame began, and has apply_events repeat that
// on a second input, which must end up equal.
app::replay::Replay sample_play() {
  app::replay::Replay r;
  r.build = app::replay::build_id();
  r.level = 3;
  r.cart = 2;
  // The negative value shows that saved numbers keep their sign through the round trip.
  r.keys = {{"GameEconomy", 1250}, {"LevelNumber", 3}, {"Negative", -7}};
  r.clock = {1234,
             9'313'920'000LL * 20,
             9'313'920'000LL * 21,
             9'313'920'000LL * 19,
             155'232'000,
             155'232'000,
             1.0,
             93'139'200};
  // W and a key past the first 32 (a letter the player may bind an action to).
  r.held.keys = (std::uint64_t{1} << static_cast<int>(Key::W)) | (std::uint64_t{1} << static_cast<int>(Key::Ctrl));
  r.held.axes = {{"steer", -0.5f}};
  r.held.pointer = {640.0f, 360.0f};
  r.held.pointer_held = true;
  // The defaults let each event below give only the fields it needs; the rest stay zero or empty
  // and must come back that way.
  auto ev = [](Event::Kind kind, std::uint8_t key = 0, std::string name = {}, glm::vec2 v = {}) {
    Event e;
    e.kind = kind;
    e.key = key;
    e.name = std::move(name);
    e.value = v;
    return e;
  };
  // Sixty of these make 9,313,920,000, the unit the clock values above are multiples of, so 60
  // usual frames lie between one sample and the next. That larger number no longer fits in 32
  // bits.
  const std::int64_t sixtieth = 155'232'000;
  // Identical idle frames are what the encoder can store as runs. The edits to frames 10, 11 and
  // 200 break them up, and the last frame must stay idle because the round-trip test repeats it.
  for (int i = 0; i < 300; ++i) r.frames.push_back({sixtieth, {}});
  // Several events share one frame, so their order has to survive as well as their fields. The
  // finger events carry their number, 2, in the key field.
  r.frames[10].events = {ev(Event::Kind::KeyDown, 4),
                         ev(Event::Kind::KeyUp, 4),
                         ev(Event::Kind::KeySwallowed, 8),
                         ev(Event::Kind::Axis, 0, "throttle", {0.75f, 0.0f}),
                         ev(Event::Kind::Axis, 0, "camera_zoom", {-0.5f, 0.0f}),
                         ev(Event::Kind::PointerDown, 0, {}, {10.5f, 20.25f}),
                         ev(Event::Kind::PointerUp, 0, {}, {11, 21}),
                         ev(Event::Kind::PointerMoved, 0, {}, {1, 2}),
                         ev(Event::Kind::PointerHeld),
                         ev(Event::Kind::PointerFree),
                         ev(Event::Kind::Back),
                         ev(Event::Kind::Press, 0, "Canvas/GeneralUI/PauseBtn"),
                         ev(Event::Kind::FocusLost),
                         ev(Event::Kind::FingerDown, 2, {}, {900, 600}),
                         ev(Event::Kind::FingerUp, 2, {}, {905, 610})};
  r.frames[11].delta_ticks = sixtieth * 3;  // a slow frame, then back to the usual time
  r.frames[200].delta_ticks = sixtieth / 2;
  // Key number 0 is a real key here and must not be read back as no key.
  r.frames[200].events = {ev(Event::Kind::KeyDown, 0), ev(Event::Kind::KeyDown, static_cast<std::uint8_t>(Key::Z))};
  // One Sample is changed and pushed again, and push_back copies it. The pose, timer and coins
  // therefore repeat in all three samples, while the civilians go from two, to two with one
  // changed, to none.
  app::replay::Sample s;
  s.frame = 60;
  s.second = 1;
  s.cart_position = {1.5f, 0.25f, -3.0f};
  s.cart_rotation = {0.9f, 0.0f, 0.43f, 0.0f};
  s.timer = 87.5f;
  s.coins = 1250;
  s.civilians = {0xdeadbeefu, 7u};
  r.samples.push_back(s);
  s.frame = 120;
  s.second = 2;
  s.civilians = {0xdeadbeefu, 8u};  // one of two moved
  r.samples.push_back(s);
  s.frame = 180;
  s.second = 3;
  s.civilians.clear();
  r.samples.push_back(s);
  r.result = "complete";
  r.time_left = 41.25f;
  return r;
}

TEST(ReplayFile, WhatIsWrittenReadsBackTheSame) {
  const app::replay::Replay play = sample_play();
  const std::string bytes = app::replay::encode(play);
  auto back = app::replay::decode(bytes);
  ASSERT_TRUE(back) << back.error().text();
  EXPECT_EQ(*back, play);
  // Idle frames are runs: a hundred times as many of them cost a byte or two more.
  app::replay::Replay longer = play;
  // Repeats the idle last frame 29,700 times, so the closing run grows from 99 frames (201 to 299)
  // to 29,799. The longer file may take at most three bytes more.
  longer.frames.resize(30000, longer.frames.back());
  EXPECT_LT(app::replay::encode(longer).size(), bytes.size() + 4);
}

TEST(ReplayFile, OtherVersionsBuildsAndDamagedFilesAreRefusedWithOneLine) {
  const std::string good = app::replay::encode(sample_play());
  app::replay::Replay other_build = sample_play();
  other_build.build = "mallcart 0.0 elsewhere";
  std::string other_version = good;
  // Byte 4 holds the format version. Everything else is still a version 1 file, so the error must
  // name the version rather than call the file damaged.
  other_version[4] = 2;
  std::string flipped = good;
  // Flips one bit in the middle and leaves the length alone, so the damage has to be noticed from
  // the content and not from the size.
  flipped[good.size() / 2] ^= 0x10;
  const struct {
    const char* what;
    std::string bytes;
    const char* message;
  } cases[] = {
      {"empty", "", "the file is empty"},
      {"not a replay", "{\"frames\": []}", "not a replay file"},
      {"another format version", other_version, "replay format version 2, this build reads version 1"},
      {"another build", app::replay::encode(other_build), "recorded by \"mallcart 0.0 elsewhere\""},
      {"a flipped bit", flipped, "damaged or truncated"},
      {"cut after the header", good.substr(0, 40), "damaged or truncated"},
      {"its last byte lost", good.substr(0, good.size() - 1), "damaged or truncated"},
  };
  // The message is searched for inside the full error text, so wording around it may change, but a
  // line break anywhere in the text fails the case.
  for (const auto& c : cases) {
    const auto decoded = app::replay::decode(c.bytes);
    ASSERT_FALSE(decoded) << c.what;
    const std::string error = decoded.error().text();
    EXPECT_NE(error.find(c.message), std::string::npos) << c.what << ": " << error;
    EXPECT_EQ(error.find('\n'), std::string::npos) << c.what;
  }
  // Every shorter prefix is refused too, never read past its end; a cut inside the body says at which byte.
  for (std::size_t n = 0; n < good.size(); ++n) {
    // Starts with no bytes at all and stops one short of the whole file, which is the only length
    // that should decode.
    const auto decoded = app::replay::decode(std::string_view(good).substr(0, n));
    ASSERT_FALSE(decoded) << n;
    EXPECT_FALSE(decoded.error().message.empty()) << n;
    // Finding "byte " at position 0 means the place starts with it. An empty place is accepted
    // too, for errors that belong to no single byte.
    EXPECT_TRUE(decoded.error().place.empty() || decoded.error().place.rfind("byte ", 0) == 0) << n;
  }
}

// The input as a frame sees it, from a frame's end state and what happened to it since; the events must
// bring the first back to the second exactly, taps inside one frame included.
TEST(ReplayInput, EventsRebuildTheInputAFrameSaw) {
  using Step = std::function<void(engine::Input&)>;
  // Each helper returns a step to run later, so the key is captured by value; a reference would
  // dangle once the helper returned.
  auto down = [](Key k) { return Step([k](engine::Input& in) { in.set_key(k, true); }); };
  auto up = [](Key k) { return Step([k](engine::Input& in) { in.set_key(k, false); }); };
  auto swallow = [](Key k) { return Step([k](engine::Input& in) { in.swallow_key(k); }); };
  // Goes through the player's key map, unlike down and up, which name the game's key directly.
  // With the map below, typing L acts on W.
  auto typed = [](Key k, bool held) {
    return Step([k, held](engine::Input& in) { in.set_typed_key(k, held); });
  };
  // The player put throttle on L: the keyboard's L is the game's W.
  const Step throttle_on_l = [](engine::Input& in) {
    // Swaps two entries of the identity map, so every keyboard key still leads to a game key of
    // its own.
    engine::KeyMap map = engine::identity_key_map();
    map[static_cast<std::size_t>(Key::L)] = Key::W;
    map[static_cast<std::size_t>(Key::W)] = Key::L;
    in.set_key_map(map);
  };
  const struct {
    const char* what;
    std::vector<Step> before;  // the previous frame (its end state is the start)
    std::vector<Step> steps;
  } cases[] = {
      {"a key goes down", {}, {down(Key::W)}},
      {"a key is let go", {down(Key::W)}, {up(Key::W)}},
      {"a tap inside one frame", {}, {down(Key::Space), up(Key::Space)}},
      {"let go and pressed again", {down(Key::Up)}, {up(Key::Up), down(Key::Up)}},
      {"tapped twice, held at the end", {}, {down(Key::A), up(Key::A), down(Key::A)}},
      {"released, tapped", {down(Key::A)}, {up(Key::A), down(Key::A), up(Key::A)}},
      {"taken by something in front", {down(Key::Escape)}, {swallow(Key::Escape)}},
      {"taken, then pressed again", {down(Key::Enter)}, {swallow(Key::Enter), down(Key::Enter)}},
      {"a key typed through the player's map", {throttle_on_l}, {typed(Key::L, true)}},
      {"a typed key let go", {throttle_on_l, typed(Key::L, true)}, {typed(Key::L, false)}},
      {"a typed tap beside a held pad key",
       {throttle_on_l, down(Key::W)},
       {typed(Key::L, true), typed(Key::L, false)}},
      {"axes, pointer and back", {}, {[](engine::Input& in) {
         in.set_axis("steer", -0.25f);
         in.set_axis("throttle", 1.0f);
         // The pointer's events, its position and its held state are set separately, so each has
         // to be rebuilt on its own account.
         in.push_pointer({engine::PointerEvent::Kind::Down, {100, 200}});
         in.push_pointer({engine::PointerEvent::Kind::Up, {101, 199}});
         in.set_pointer_position({101, 199});
         in.set_pointer_held(true);
         in.press_back();
       }}},
      {"a second finger on a pedal while the first steers", {}, {[](engine::Input& in) {
         in.push_pointer({engine::PointerEvent::Kind::Down, {100, 600}});
         // The second finger gives pointer number 1 while the first leaves the default. Losing
         // that number would make the pedal's touch look like the steering one.
         in.push_pointer({engine::PointerEvent::Kind::Down, {1180, 600}, 1});
         in.push_pointer({engine::PointerEvent::Kind::Up, {1181, 601}, 1});
       }}},
  };
  for (const auto& c : cases) {
    engine::Input start;
    for (const Step& s : c.before) s(start);
    // Closes the previous frame, so what the earlier steps pressed or released is not counted as
    // news in the frame under test.
    start.end_frame();
    // Both inputs grow out of the same start, with its key map and held keys. The start itself is
    // left untouched because input_events compares against it.
    engine::Input seen = start;
    for (const Step& s : c.steps) s(seen);
    engine::Input rebuilt = app::input_as_seen(start);
    int presses = 0;
    // The callback counts presses of named controls. No step makes one, so the count must still be
    // zero at the end.
    app::apply_events(
        app::input_events(start, seen), rebuilt, [&](const std::string&) { ++presses; }, nullptr);
    // Compares all keys, not only those a case touches, so a stray event on another key shows up.
    // A tap of Space leaves the key up before and after, so only the pressed and released readings
    // can tell that it was lost.
    for (int k = 0; k < static_cast<int>(Key::Count); ++k) {
      const auto key = static_cast<Key>(k);
      EXPECT_EQ(rebuilt.key(key), seen.key(key)) << c.what << " " << engine::key_name(key);
      EXPECT_EQ(rebuilt.key_pressed(key), seen.key_pressed(key)) << c.what << " " << engine::key_name(key);
      EXPECT_EQ(rebuilt.key_released(key), seen.key_released(key)) << c.what << " " << engine::key_name(key);
    }
    EXPECT_EQ(rebuilt.axes(), seen.axes()) << c.what;
    EXPECT_EQ(rebuilt.back_latched(), seen.back_latched()) << c.what;
    EXPECT_EQ(rebuilt.pointer_position(), seen.pointer_position()) << c.what;
    EXPECT_EQ(rebuilt.pointer_held(), seen.pointer_held()) << c.what;
    // Must stop the test on a mismatch, since the loop below indexes the rebuilt events by the
    // seen count.
    ASSERT_EQ(rebuilt.pointer_events().size(), seen.pointer_events().size()) << c.what;
    for (std::size_t i = 0; i < seen.pointer_events().size(); ++i) {
      EXPECT_EQ(rebuilt.pointer_events()[i].kind, seen.pointer_events()[i].kind) << c.what;
      EXPECT_EQ(rebuilt.pointer_events()[i].position, seen.pointer_events()[i].position) << c.what;
      EXPECT_EQ(rebuilt.pointer_events()[i].pointer, seen.pointer_events()[i].pointer) << c.what;
    }
    EXPECT_EQ(presses, 0) << c.what;
  }
}

}  // namespace
