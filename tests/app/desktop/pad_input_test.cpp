// A game controller's events as the input layer takes them (no pad needed): sticks and triggers become the
// driving axes, the face buttons the keys the menus and dialogs answer to.
#include "app/desktop/pad_input.h"

#include <gtest/gtest.h>

namespace {

using app::PadAxis;
using app::PadButton;
using app::PadInput;
using engine::Key;

// A stick at 0.575 steers 0.5, which fits a dead zone of 0.15 with the rest stretched to the full
// range: (0.575 - 0.15) / 0.85. Without the stretch, steering would jump as the stick leaves the
// zone. When stick and trigger disagree, the value further from zero wins.
TEST(PadInput, SticksAndTriggersDriveTheCart) {
  struct Case {
    const char* what;
    std::vector<std::pair<PadAxis, float>> moved;
    float steer, throttle;
  } cases[] = {
      {"at rest", {}, 0.0f, 0.0f},
      {"inside the dead zone", {{PadAxis::LeftX, 0.1f}, {PadAxis::TriggerRight, 0.12f}}, 0.0f, 0.0f},
      {"stick full left", {{PadAxis::LeftX, -1.0f}}, -1.0f, 0.0f},
      {"stick half right, past the dead zone", {{PadAxis::LeftX, 0.575f}}, 0.5f, 0.0f},
      {"right trigger: forward", {{PadAxis::TriggerRight, 1.0f}}, 0.0f, 1.0f},
      {"left trigger: brake, then reverse", {{PadAxis::TriggerLeft, 1.0f}}, 0.0f, -1.0f},
      {"both triggers cancel", {{PadAxis::TriggerLeft, 1.0f}, {PadAxis::TriggerRight, 1.0f}}, 0.0f, 0.0f},
      {"stick pushed forward (up is negative)", {{PadAxis::LeftY, -1.0f}}, 0.0f, 1.0f},
      {"the further of stick and triggers",
       {{PadAxis::LeftY, -0.5f}, {PadAxis::TriggerLeft, 1.0f}},
       0.0f,
       -1.0f},
      {"the right stick does nothing", {{PadAxis::RightX, 1.0f}, {PadAxis::RightY, 1.0f}}, 0.0f, 0.0f},
  };
  for (const Case& c : cases) {
    engine::Input input;
    PadInput pad;
    // Moving an axis only stores it in the pad; Input changes when apply_axes combines the stored
    // values, so the order of the moves does not matter.
    for (auto [axis, value] : c.moved) pad.axis(axis, value);
    pad.apply_axes(input);
    EXPECT_NEAR(input.axis("steer"), c.steer, 1e-4f) << c.what;
    EXPECT_NEAR(input.axis("throttle"), c.throttle, 1e-4f) << c.what;
    // The left trigger works through negative throttle, so the brake axis stays at 0 even in that
    // case.
    EXPECT_EQ(input.axis("brake"), 0.0f) << c.what;
  }
}

TEST(PadInput, ButtonsHoldTheKeysTheMenusAndDialogsAnswerTo) {
  struct Case {
    PadButton button;
    Key key;
  } cases[] = {{PadButton::A, Key::Space},        {PadButton::B, Key::Escape},
               {PadButton::Start, Key::P},        {PadButton::DpadUp, Key::Up},
               {PadButton::DpadDown, Key::Down},  {PadButton::DpadLeft, Key::Left},
               {PadButton::DpadRight, Key::Right}};
  for (const Case& c : cases) {
    engine::Input input;
    PadInput pad;
    pad.button(input, c.button, true);
    EXPECT_TRUE(input.key(c.key) && input.key_pressed(c.key)) << engine::key_name(c.key);
    // Reads as "if the key is Escape, back must be pressed"; the other rows pass by the first
    // half.
    EXPECT_TRUE(c.key != Key::Escape || input.back_pressed()) << "B is the back key";
    // Without a new frame the press and the release would fall into the same one.
    input.end_frame();
    pad.button(input, c.button, false);
    EXPECT_TRUE(!input.key(c.key) && input.key_released(c.key)) << engine::key_name(c.key);
  }
  engine::Input input;
  PadInput pad;
  pad.button(input, PadButton::X, true);
  // X drives an axis and not a key, so it too needs apply_axes before Input shows it.
  pad.apply_axes(input);
  EXPECT_EQ(input.axis("brake"), 1.0f) << "X holds the brake";
}

// The player's keyboard bindings move keyboard keys only: with Park and Pause swapped, A still parks.
TEST(PadInput, TheKeyboardsKeyMapLeavesThePadAlone) {
  engine::Input input;
  engine::KeyMap swapped = engine::identity_key_map();
  // The map is indexed by the key that was typed. The pad's button goes in past this map, or A
  // would come out as P.
  swapped[static_cast<std::size_t>(Key::Space)] = Key::P;
  swapped[static_cast<std::size_t>(Key::P)] = Key::Space;
  input.set_key_map(swapped);
  PadInput pad;
  pad.button(input, PadButton::A, true);
  EXPECT_TRUE(input.key(Key::Space));
  EXPECT_FALSE(input.key(Key::P));
}

// Holds a key, the brake and two axes at once, so that disconnect has something of each kind to
// release.
TEST(PadInput, UnpluggingLetsGoOfEverythingThePadHeld) {
  engine::Input input;
  PadInput pad;
  pad.button(input, PadButton::A, true);
  pad.button(input, PadButton::X, true);
  pad.axis(PadAxis::LeftX, 1.0f);
  pad.axis(PadAxis::TriggerRight, 1.0f);
  pad.apply_axes(input);
  input.set_typed_key(Key::W, true);  // the keyboard's keys are its own
  // No apply_axes follows, so disconnect itself has to clear what the pad had written to Input.
  pad.disconnect(input);
  EXPECT_FALSE(input.key(Key::Space));
  EXPECT_EQ(input.axis("steer"), 0.0f);
  EXPECT_EQ(input.axis("brake"), 0.0f);
  // The trigger held the same axis at 1 before; now the keyboard alone keeps it there.
  EXPECT_EQ(input.axis("throttle"), 1.0f) << "W still held";
}

}  // namespace
