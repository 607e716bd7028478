#pragma once
// A rectangle of the interface screen. Interface units: the 1280 x 720 reference screen, origin top-left,
// y down. The front-end maps them to window pixels and converts pointer positions back.
#include <glm/vec2.hpp>

namespace engine {

inline constexpr glm::vec2 kInterfaceScreen{1280.0f, 720.0f};

// The interface screen in use: the design screen above with units added on one axis to take a window's shape,
// so a window of another aspect shows the interface at one scale with panels still on their edges, never
// stretched. The desktop front-end sets it from its window; until then (and headless) it is the design screen.
glm::vec2 interface_screen();
// [Limit: both sides > 0]; other values are ignored.
void set_interface_screen(glm::vec2 size);
// The interface screen a window of `pixels` shows: the design screen scaled by one factor to fit it, widened
// or heightened to fill it.
glm::vec2 interface_screen_for(glm::vec2 pixels);

struct UiBox {
  glm::vec2 min{0.0f};
  glm::vec2 size{0.0f};

  glm::vec2 max() const { return min + size; }
  glm::vec2 center() const { return min + size * 0.5f; }
  // Edges included, so a tap on a button's border still hits it.
  bool contains(glm::vec2 p) const {
    return p.x >= min.x && p.y >= min.y && p.x <= max().x && p.y <= max().y;
  }
  UiBox intersect(const UiBox& other) const;
  bool operator==(const UiBox&) const = default;
};

}  // namespace engine
