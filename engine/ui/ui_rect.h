#pragma once
// Layout rectangle of an interface object, placed in its parent's rectangle. All values use the interface's
// y-down convention: anchor and pivot (0, 0) is the parent's top-left corner, (1, 1) its bottom-right, and a
// positive offset.y moves down.
//
//   anchor box = parent.min + anchor_min * parent.size .. parent.min + anchor_max * parent.size
//   size       = anchor box size + size
//   pivot point (where pivot sits) = anchor box min + anchor box size * pivot + offset
//
// So equal anchors place a fixed-size rectangle (size is its size); anchors 0 and 1 stretch it over the
// parent, size then being the margin (negative shrinks). The object's local scale scales the rectangle,
// and everything below it, about the pivot point. Objects without a UiRect fill their parent.
#include <glm/vec2.hpp>

#include "engine/scene/component.h"
#include "engine/ui/ui_box.h"

namespace engine {

class UiRect : public Component {
  MALLCART_COMPONENT(UiRect)

 public:
  glm::vec2 anchor_min{0.5f, 0.5f};  // 0..1 of the parent rectangle
  glm::vec2 anchor_max{0.5f, 0.5f};  // 0..1 of the parent rectangle
  glm::vec2 pivot{0.5f, 0.5f};       // 0..1 of this rectangle
  glm::vec2 offset{0.0f};            // interface units (of the canvas), from the anchor box to the pivot
  glm::vec2 size{100.0f, 100.0f};

  // This object's rectangle on the interface screen.
  UiBox rect() const;
  // The rectangle in the parent's layout space, before scales are applied (what the fields describe).
  UiBox local_rect(const UiBox& parent) const;
};

// The screen rectangle of any object: laid out from its parent chain up to the outermost Canvas. An object
// with no Canvas above it is laid out as if its root filled the interface screen.
UiBox screen_rect(const SceneObject& object);

}  // namespace engine
