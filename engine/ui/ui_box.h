#pragma once
// A rectangle of the interface screen. Interface units: the 1280 x 720 reference screen, origin top-left,
// y down. The front-end maps them to window pixels and converts pointer positions back.
#include <glm/vec2.hpp>

namespace engine {

inline constexpr glm::vec2 kInterfaceScreen{1280.0f, 720.0f};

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
