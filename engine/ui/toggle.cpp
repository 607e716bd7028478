#include "engine/ui/toggle.h"

namespace engine {

void Toggle::set_is_on(bool on) {
  if (on == is_on_) return;
  is_on_ = on;
  if (GameObject* g = graphic.get()) g->set_active(is_on_);
  invoke_calls(world(), onValueChanged, is_on_);
}

bool Toggle::press() {
  if (!alive() || !interactable || !enabled() || !object().active_in_hierarchy()) return false;
  set_is_on(!is_on_);
  return true;
}

void Toggle::on_first_frame() {
  if (GameObject* g = graphic.get()) g->set_active(is_on_);
}

}  // namespace engine
