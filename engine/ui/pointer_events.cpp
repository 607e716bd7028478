#include "engine/ui/pointer_events.h"

namespace engine {

void PointerEvents::on_pointer_down() { invoke_calls(world(), onPointerDown); }
void PointerEvents::on_pointer_up() { invoke_calls(world(), onPointerUp); }

}  // namespace engine
