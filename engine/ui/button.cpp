/*
 * Checks that the button can be pressed before running its click calls in order.
 */
#include "engine/ui/button.h"

namespace engine {

bool Button::can_press() const { return alive() && interactive && enabled() && object().active_in_tree(); }

bool Button::press() {
  if (!can_press()) return false;
  invoke_calls(world(), on_click);
  return true;
}

}  // namespace engine
