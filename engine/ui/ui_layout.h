#pragma once
// Internal to engine_ui: the layout space of one object and how it maps onto the interface screen.
#include <glm/vec2.hpp>

#include "engine/ui/ui_box.h"

namespace engine {

class Canvas;
class SceneObject;

struct LayoutFrame {
  UiBox rect;  // the object's rectangle in its parent's layout space
  // Maps the object's own layout space (where its children are placed) to the screen: offset + scale * p.
  glm::vec2 scale{1.0f};
  glm::vec2 offset{0.0f};

  UiBox screen_rect() const;
};

LayoutFrame canvas_frame(const Canvas& canvas);
// The layout of a root with no Canvas: it fills the interface screen.
LayoutFrame screen_frame();
LayoutFrame child_frame(const LayoutFrame& parent, const SceneObject& child);

}  // namespace engine
