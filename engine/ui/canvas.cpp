#include "engine/ui/canvas.h"

namespace engine {

glm::vec2 Canvas::reference() const {
  return {referenceResolution.x > 0.0f ? referenceResolution.x : kDefaultReference.x,
          referenceResolution.y > 0.0f ? referenceResolution.y : kDefaultReference.y};
}

}  // namespace engine
