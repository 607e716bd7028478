/*
 * Applies state changes to the checkmark first, then to the bound calls.
 */
#include "engine/ui/toggle.h"

namespace engine {

void Toggle::set_on(bool on) {
  // Setting the current state again stops here, so on_change runs only on real changes.
  if (on == is_on_) return;
  is_on_ = on;
  if (SceneObject* g = checkmark.get()) g->set_active(is_on_);
  invoke_calls(world(), on_change, is_on_);
}

bool Toggle::press() {
  if (!alive() || !interactive || !enabled() || !object().active_in_tree()) return false;
  set_on(!is_on_);
  return true;
}

void Toggle::on_first_frame() {
  if (SceneObject* g = checkmark.get()) g->set_active(is_on_);
}

}  // namespace engine
