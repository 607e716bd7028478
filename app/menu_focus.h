#pragma once
// Menus by keyboard and gamepad: a focus on one of the buttons a tap could press now. It starts on the button
// a player who wants to get on would take (the autopilot's word ranking), the arrow keys move it to the
// nearest button in their direction, Enter (or the pad's A, which arrives as Space, outside driving) presses
// it, and Escape (the pad's B) presses the screen's own way back (a
// button that reads back, later or resume) where the screen has one. While the cart is being driven the
// arrows steer and the focus rests. The front-end outlines the focused button.
#include <optional>
#include <string>

#include "app/autopilot/autopilot_config.h"
#include "engine/base/ref.h"

namespace engine {
class SceneObject;
class World;
}  // namespace engine

namespace app {

class PressableButtons;

class MenuFocus {
 public:
  explicit MenuFocus(AutopilotConfig words) : words_(std::move(words)) {}

  // Reads this frame's arrow, Enter and Escape presses; call it after the frame's input is in and before the
  // World runs the frame. A press it acts on is taken from the input, so no key binding acts on it too.
  // `buttons`: what can be pressed now, as the frame's other looks at the screen found it.
  void apply(engine::World& world, PressableButtons& buttons);
  // The focused button's object, or nullptr when no menu is up or the cart is being driven.
  const engine::SceneObject* focused() const { return steering_ ? nullptr : focus_.get(); }
  // Reads the word ranking from the assets' autopilot settings; on failure an error naming the file.
  static engine::Result<MenuFocus> load(const std::string& asset_root);

 private:
  AutopilotConfig words_;
  engine::Ref<engine::SceneObject> focus_;
  engine::Ref<engine::SceneObject> covered_;  // the focus a dialog took over, given back when it closes
  bool steering_ = false;
};

}  // namespace app
