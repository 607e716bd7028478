#pragma once
// Clips everything below its object to the object's rectangle, for drawing and for pointer hits (a
// scrolling panel inside a window).
#include "engine/scene/component.h"

namespace engine {

class ClipRect : public Component {
  MALLCART_COMPONENT(ClipRect)
};

}  // namespace engine
