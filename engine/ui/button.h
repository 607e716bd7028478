#pragma once
// A clickable interface element. A click is a pointer press and release on the same button (the press may
// land on a child graphic, such as its label). Clicks run on_click in order.
#include <vector>

#include "engine/scene/component.h"
#include "engine/ui/ui_call.h"

namespace engine {

class Button : public Component {
  MALLCART_COMPONENT(Button)

 public:
  // A non-interactive button still catches presses (and is drawn dimmed) but does not click.
  bool interactive = true;
  std::vector<UiCall> on_click;

  // True when a click would run now: interactive, enabled and its object active in the hierarchy.
  bool can_press() const;
  // Runs on_click as a click does, for scripts and the autopilot. False (and nothing runs) when the button
  // cannot be pressed.
  bool press();
};

}  // namespace engine
