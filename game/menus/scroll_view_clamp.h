#pragma once
// ScrollViewClamp: a sideways scroll view. Its object's rectangle is the viewport; after every frame it moves
// `content` back so that the span of the content's active children covers the viewport (or, when the span is
// narrower, sits centred in it). Whatever moves the content, every child stays reachable.
#include "engine/scene/component.h"

namespace engine {
class UiRect;
}

namespace game {

class ScrollViewClamp : public engine::Component {
  MALLCART_COMPONENT(ScrollViewClamp)
 public:
  engine::Ref<engine::UiRect> content;

  void on_first_frame() override { clamp(); }
  void on_after_frame() override { clamp(); }
  // Moves the content's anchored x into the allowed range now.
  void clamp();
};

}  // namespace game
