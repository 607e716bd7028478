/*
 * Runs the bound calls around a held flag, cleared before the release calls so that a disable
 * among them does not release again.
 */
#include "engine/ui/pointer_events.h"

namespace engine {

void PointerEvents::on_press() {
  held_ = true;
  invoke_calls(world(), press_calls);
}

void PointerEvents::on_release() {
  held_ = false;
  invoke_calls(world(), release_calls);
}

void PointerEvents::on_disable() {
  if (held_) on_release();
}

}  // namespace engine
