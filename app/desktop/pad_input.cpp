/*
 * Keeps a controller's state and turns it into engine keys and axes. Buttons reach the input at
 * once, while axis only stores a deflection that apply_axes later shapes and writes.
 */
#include "app/desktop/pad_input.h"

#include <algorithm>
#include <cmath>

namespace app {

using engine::Key;

std::optional<Key> PadInput::key_for(PadButton button) {
  switch (button) {
    case PadButton::A:
      return Key::Space;
    case PadButton::B:
      return Key::Escape;  // the back key, held like Escape so adverts can take it
    case PadButton::Start:
      return Key::P;
    case PadButton::DpadUp:
      return Key::Up;
    case PadButton::DpadDown:
      return Key::Down;
    case PadButton::DpadLeft:
      return Key::Left;
    case PadButton::DpadRight:
      return Key::Right;
    default:
      return std::nullopt;
  }
}

void PadInput::button(engine::Input& input, PadButton button, bool down) {
  if (button == PadButton::X) brake_ = down;
  const std::optional<Key> key = key_for(button);
  if (!key) return;
  // Remembered so that disconnect lifts only keys the pad itself holds down.
  held_[static_cast<std::size_t>(*key)] = down;
  input.set_key(*key, down);
}

void PadInput::axis(PadAxis axis, float value) {
  if (axis == PadAxis::Count) return;
  axes_[static_cast<std::size_t>(axis)] = std::clamp(value, -1.0f, 1.0f);
}

// For example, 0.1 gives 0, 0.575 gives 0.425 / 0.85 = 0.5, and a full 1 stays 1.
float PadInput::dead_zoned(PadAxis axis) const {
  const float v = axes_[static_cast<std::size_t>(axis)];
  if (std::abs(v) < kDeadZone) return 0.0f;
  // Rescaled past the dead zone so small deflections still steer gently.
  return std::copysign((std::abs(v) - kDeadZone) / (1.0f - kDeadZone), v);
}

// The triggers cancel each other when pulled equally. The stick is negated because its y points
// down; with triggers at 0.3 and push at -0.6, throttle is -0.6, and a tie goes to the triggers.
void PadInput::apply_axes(engine::Input& input) const {
  const float triggers = dead_zoned(PadAxis::TriggerRight) - dead_zoned(PadAxis::TriggerLeft);
  const float push = -dead_zoned(PadAxis::LeftY);
  input.set_axis("steer", dead_zoned(PadAxis::LeftX));
  input.set_axis("throttle", std::abs(triggers) >= std::abs(push) ? triggers : push);
  input.set_axis("brake", brake_ ? 1.0f : 0.0f);
}

// The axes are zeroed in the input too, since the last values written would otherwise stay there.
void PadInput::disconnect(engine::Input& input) {
  for (std::size_t i = 0; i < engine::kKeyCount; ++i)
    if (held_[i]) input.set_key(static_cast<Key>(i), false);
  held_ = {};
  axes_ = {};
  brake_ = false;
  for (const char* axis : {"steer", "throttle", "brake"}) input.set_axis(axis, 0.0f);
}

}  // namespace app
