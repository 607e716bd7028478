#include "engine/anim/register_anim_components.h"

#include "engine/anim/animator.h"
#include "engine/behaviour/registry.h"

namespace engine {

void register_anim_components(ComponentRegistry& r) {
  r.add<Animator>("Animator")
      .field("controller", &Animator::controller)
      .field("speed", &Animator::speed)
      .op("SetTrigger", &Animator::set_trigger)
      .op("ResetTrigger", &Animator::reset_trigger)
      .op("Play", &Animator::play);
}

}  // namespace engine
