/*
 * Holds the one interface screen size the program shares, and the arithmetic for fitting and
 * overlapping boxes.
 */
#include "engine/ui/ui_box.h"

#include <glm/common.hpp>

#include <algorithm>

namespace engine {

namespace {
glm::vec2 g_interface_screen = kInterfaceScreen;
}

glm::vec2 interface_screen() { return g_interface_screen; }

void set_interface_screen(glm::vec2 size) {
  if (size.x > 0.0f && size.y > 0.0f) g_interface_screen = size;
}

glm::vec2 interface_screen_for(glm::vec2 pixels) {
  if (pixels.x <= 0.0f || pixels.y <= 0.0f) return kInterfaceScreen;
  // The smaller ratio keeps the whole design screen visible: 1920 x 1200 gives min(1.5, 1.667) =
  // 1.5, so the result is 1280 x 800.
  const float factor = std::min(pixels.x / kInterfaceScreen.x, pixels.y / kInterfaceScreen.y);
  return pixels / factor;
}

UiBox UiBox::intersect(const UiBox& other) const {
  glm::vec2 lo = glm::max(min, other.min);
  glm::vec2 hi = glm::min(max(), other.max());
  // Boxes that don't overlap get size zero, not a negative one.
  return {lo, glm::max(hi - lo, glm::vec2(0.0f))};
}

}  // namespace engine
