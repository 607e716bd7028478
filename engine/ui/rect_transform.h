#pragma once
// Layout rectangle of an interface object, placed in its parent's rectangle. All values use the interface's
// y-down convention: anchor and pivot (0, 0) is the parent's top-left corner, (1, 1) its bottom-right, and a
// positive anchoredPosition.y moves down.
//
//   anchor box = parent.min + anchorMin * parent.size .. parent.min + anchorMax * parent.size
//   size       = anchor box size + sizeDelta
//   pivot point (where pivot sits) = anchor box min + anchor box size * pivot + anchoredPosition
//
// So equal anchors place a fixed-size rectangle (sizeDelta is its size); anchors 0 and 1 stretch it over the
// parent, sizeDelta then being the margin (negative shrinks). The object's local scale scales the rectangle,
// and everything below it, about the pivot point. Objects without a RectTransform fill their parent.
#include <glm/vec2.hpp>

#include "engine/behaviour/component.h"
#include "engine/ui/ui_rect.h"

namespace engine {

class RectTransform : public Component {
  MALLCART_COMPONENT(RectTransform)

 public:
  glm::vec2 anchorMin{0.5f, 0.5f};  // 0..1 of the parent rectangle
  glm::vec2 anchorMax{0.5f, 0.5f};  // 0..1 of the parent rectangle
  glm::vec2 pivot{0.5f, 0.5f};      // 0..1 of this rectangle
  glm::vec2 anchoredPosition{0.0f};  // interface units (of the canvas), from the anchor box to the pivot
  glm::vec2 sizeDelta{100.0f, 100.0f};

  // This object's rectangle on the interface screen.
  UiRect rect() const;
  // The rectangle in the parent's layout space, before scales are applied (what the fields describe).
  UiRect local_rect(const UiRect& parent) const;
};

// The screen rectangle of any object: laid out from its parent chain up to the outermost Canvas. An object
// with no Canvas above it is laid out as if its root filled the interface screen.
UiRect screen_rect(const GameObject& object);

}  // namespace engine
