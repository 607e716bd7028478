#include "engine/ui/pointer_events.h"

namespace engine {

void PointerEvents::on_pointer_down() {
  held_ = true;
  invoke_calls(world(), onPointerDown);
}

void PointerEvents::on_pointer_up() {
  held_ = false;
  invoke_calls(world(), onPointerUp);
}

void PointerEvents::on_disable() {
  if (held_) on_pointer_up();
}

}  // namespace engine
