#include "engine/ui/ui_box.h"

#include <glm/common.hpp>

namespace engine {

UiBox UiBox::intersect(const UiBox& other) const {
  glm::vec2 lo = glm::max(min, other.min);
  glm::vec2 hi = glm::min(max(), other.max());
  return {lo, glm::max(hi - lo, glm::vec2(0.0f))};
}

}  // namespace engine
