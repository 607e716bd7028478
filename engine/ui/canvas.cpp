/*
 * Replaces each non-positive design axis on its own, so (0, 600) reads as (1280, 600).
 */
#include "engine/ui/canvas.h"

namespace engine {

glm::vec2 Canvas::reference() const {
  return {design_size.x > 0.0f ? design_size.x : kDefaultReference.x,
          design_size.y > 0.0f ? design_size.y : kDefaultReference.y};
}

}  // namespace engine
