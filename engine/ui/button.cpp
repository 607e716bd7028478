#include "engine/ui/button.h"

namespace engine {

bool Button::can_press() const { return alive() && interactable && enabled() && object().active_in_hierarchy(); }

bool Button::press() {
  if (!can_press()) return false;
  invoke_calls(world(), onClick);
  return true;
}

}  // namespace engine
