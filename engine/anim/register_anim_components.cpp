#include "engine/anim/register_anim_components.h"

#include "engine/anim/animator.h"
#include "engine/behaviour/registry.h"

namespace engine {

void register_anim_components(ComponentRegistry& r) {
  r.add<Animator>("Animator")
      .field("graph", &Animator::graph)
      .field("speed", &Animator::speed)
      .op("fire", &Animator::fire)
      .op("clear", &Animator::clear)
      .op("play", &Animator::play);
}

}  // namespace engine
