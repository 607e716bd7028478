#pragma once
// The root of an interface tree. Everything below an enabled Canvas whose object is active is laid out in
// the canvas's reference resolution, scaled by one factor to the interface screen (interface_screen()), the
// axis with room to spare getting more layout units. A Canvas below
// another Canvas is an ordinary part of the outer one (its own mode and order are not used).
#include <glm/vec2.hpp>

#include "engine/scene/component.h"

namespace engine {

enum class UiSpace {
  screen,  // drawn over the 3D view
  camera,  // drawn behind the 3D view's objects (a backdrop the scene can stand in front of)
  world,   // placed in the 3D scene; not part of the screen interface (not drawn, not hit)
};

class Canvas : public Component {
  MALLCART_COMPONENT(Canvas)

 public:
  UiSpace space = UiSpace::screen;
  // Layout units of this canvas; values <= 0 fall back to the interface screen size.
  glm::vec2 design_size = kDefaultReference;
  // Canvases of one render mode draw in ascending order (higher on top); equal orders keep scene order.
  int layer = 0;

  static constexpr glm::vec2 kDefaultReference{1280.0f, 720.0f};
  // The reference resolution actually used (the fallback applied).
  glm::vec2 reference() const;
};

}  // namespace engine
