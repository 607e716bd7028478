#pragma once
// What a game controller means to the game, below the window's device layer: the window turns the
// controller's events into these calls, tests make them directly.
//
//   left stick across  -> "steer"              right trigger -> "throttle" forward
//   left trigger       -> "throttle" backward (brakes, then reverses, like the reverse key)
//   left stick forward/back -> "throttle" too, whichever of stick and triggers is pushed further
//   X held             -> "brake"              A -> Space (park; in menus it takes the focused button)
//   B -> Escape (back)  Start -> P (pause)     the pad's arrows -> the arrow keys
//
// The pad's buttons hold keys through Input::set_key, so the player's keyboard bindings do not move them.
// While a pad is connected it owns the analogue axes; disconnect() lets go of them and of its buttons.
#include <array>
#include <optional>

#include "engine/scene/input.h"

namespace app {

enum class PadButton { A, B, X, Y, Back, Start, DpadUp, DpadDown, DpadLeft, DpadRight, Other };
enum class PadAxis { LeftX, LeftY, RightX, RightY, TriggerLeft, TriggerRight, Count };

class PadInput {
 public:
  // Sticks and triggers read within this of rest count as at rest.
  static constexpr float kDeadZone = 0.15f;

  void button(engine::Input& input, PadButton button, bool down);
  // `value` in -1..1 (sticks, y down as the device reports it) or 0..1 (triggers).
  void axis(PadAxis axis, float value);
  // Writes the axes into `input`; call once per frame after the events, while a pad is connected.
  void apply_axes(engine::Input& input) const;
  void disconnect(engine::Input& input);

  static std::optional<engine::Key> key_for(PadButton button);

 private:
  float dead_zoned(PadAxis axis) const;
  std::array<float, static_cast<std::size_t>(PadAxis::Count)> axes_{};
  std::array<bool, engine::kKeyCount> held_{};
  bool brake_ = false;
};

}  // namespace app
