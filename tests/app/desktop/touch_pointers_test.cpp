// Fingers on a touch screen as the interface takes them (no touch device needed): the first finger is the
// mouse, each further finger a pointer of its own, so the on-screen pedals and steering buttons are held
// together.
#include "app/desktop/touch_pointers.h"

#include <gtest/gtest.h>

#include "engine/scene/world.h"
#include "engine/ui/canvas.h"
#include "engine/ui/pointer_events.h"
#include "engine/ui/ui_image.h"
#include "engine/ui/ui_rect.h"
#include "engine/ui/ui_system.h"

namespace {

using app::TouchPointers;
using Kind = engine::PointerEvent::Kind;

struct Seen {
  Kind kind;
  glm::vec2 at;
  int pointer;
  bool operator==(const Seen&) const = default;
};

std::vector<Seen> take(engine::Input& input) {
  std::vector<Seen> out;
  for (const engine::PointerEvent& e : input.take_pointer_events())
    out.push_back({e.kind, e.position, e.pointer});
  return out;
}

TEST(TouchPointers, TheFirstFingerIsTheMouseAndEachFurtherFingerAPointerOfItsOwn) {
  engine::Input input;
  TouchPointers fingers;
  fingers.down(input, 501, {100, 600});
  fingers.down(input, 502, {1180, 600});
  fingers.move(input, 502, {1170, 610});  // only pointer 0 moves the pointer
  EXPECT_EQ(take(input), (std::vector<Seen>{{Kind::Down, {100, 600}, 0}, {Kind::Down, {1180, 600}, 1}}));
  EXPECT_TRUE(input.pointer_held());
  EXPECT_EQ(input.pointer_position(), glm::vec2(100, 600));
  fingers.move(input, 501, {140, 590});
  EXPECT_EQ(input.pointer_position(), glm::vec2(140, 590));
  EXPECT_EQ(fingers.held(), (std::vector<glm::vec2>{{140, 590}, {1170, 610}}));

  // The first finger lifted: the second keeps its pointer, and a new finger takes the free one after it.
  fingers.up(input, 501, {141, 591});
  EXPECT_FALSE(input.pointer_held());
  fingers.down(input, 503, {640, 360});
  fingers.up(input, 999, {0, 0});  // a finger never seen going down
  EXPECT_EQ(take(input), (std::vector<Seen>{{Kind::Up, {141, 591}, 0}, {Kind::Down, {640, 360}, 2}}));

  // Losing the window lets every finger go where it was; the next finger is the mouse again.
  fingers.release_all(input);
  EXPECT_EQ(take(input), (std::vector<Seen>{{Kind::Up, {1170, 610}, 1}, {Kind::Up, {640, 360}, 2}}));
  EXPECT_TRUE(fingers.held().empty());
  fingers.down(input, 504, {10, 10});
  EXPECT_EQ(take(input), (std::vector<Seen>{{Kind::Down, {10, 10}, 0}}));
}

TEST(TouchPointers, FingersBeyondTheLimitAreIgnoredUntilOneIsLifted) {
  engine::Input input;
  TouchPointers fingers;
  for (int i = 0; i < TouchPointers::kMaxFingers + 2; ++i) fingers.down(input, 100 + i, {float(i), 0});
  EXPECT_EQ(take(input).size(), std::size_t(TouchPointers::kMaxFingers));
  fingers.up(input, 100 + TouchPointers::kMaxFingers, {0, 0});  // an ignored finger: nothing to let go
  EXPECT_TRUE(take(input).empty());
  fingers.up(input, 103, {3, 0});
  fingers.down(input, 200, {7, 7});
  EXPECT_EQ(take(input), (std::vector<Seen>{{Kind::Up, {3, 0}, 3}, {Kind::Down, {7, 7}, 3}}));
}

// Two hold controls under two thumbs, as the gameplay interface's steering button and throttle pedal.
TEST(TouchPointers, TwoFingersHoldASteeringButtonAndAPedalTogether) {
  engine::World world;
  auto& ui = world.add_system(std::make_unique<engine::UiSystem>());
  engine::SceneObject& canvas = world.create_object("Canvas");
  canvas.add_component<engine::Canvas>();
  auto control = [&](const char* name, glm::vec2 at) -> engine::SceneObject& {
    engine::SceneObject& o = world.create_object(name);
    o.set_parent(&canvas);
    auto& rect = o.add_component<engine::UiRect>();
    rect.anchor_min = rect.anchor_max = rect.pivot = {0, 0};
    rect.offset = at;
    rect.size = {160, 160};
    o.add_component<engine::UiImage>();
    o.add_component<engine::PointerEvents>();
    return o;
  };
  engine::SceneObject& left = control("Left", {40, 520});
  engine::SceneObject& throttle = control("Throttle", {1080, 520});
  world.tick(1.0 / 60.0);  // the new objects come alive
  TouchPointers fingers;
  fingers.down(world.input(), 7, {120, 600});
  world.tick(1.0 / 60.0);
  fingers.down(world.input(), 8, {1160, 600});
  world.tick(1.0 / 60.0);
  EXPECT_EQ(ui.pressed(0), &left);
  EXPECT_EQ(ui.pressed(1), &throttle);

  fingers.up(world.input(), 7, {120, 600});  // the steering thumb lifts; the pedal stays down
  world.tick(1.0 / 60.0);
  EXPECT_EQ(ui.pressed(0), nullptr);
  EXPECT_EQ(ui.pressed(1), &throttle);
  fingers.down(world.input(), 9, {120, 600});  // and comes back, as a further finger: one is still down
  world.tick(1.0 / 60.0);
  EXPECT_EQ(ui.pressed(0), nullptr);
  EXPECT_EQ(ui.pressed(2), &left);
  EXPECT_EQ(ui.pressed(1), &throttle);
}

}  // namespace
