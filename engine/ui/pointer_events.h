#pragma once
// The pointer-event receiver of interface objects: hold-style controls (the parking button, on-screen pedals
// and steering) react to a press and to its release rather than to a click. The bound call lists run on
// on_press / on_release; behaviours derive from it and override those hooks instead.
//
// Every enabled component of the pressed object gets on_press / on_release, whatever its class;
// PointerEvents (like Button, Toggle and Slider) also marks its object as the one a press on a child graphic
// is passed up to. The release goes to the object that got the press, wherever the pointer is let go.
// A hold control hidden or disabled while held lets go there and then: the interface delivers no release to
// an inactive object, and a pedal must not stay pressed behind a cut-scene.
#include <vector>

#include "engine/scene/component.h"
#include "engine/ui/ui_call.h"

namespace engine {

class PointerEvents : public Component {
  MALLCART_COMPONENT(PointerEvents)

 public:
  std::vector<UiCall> press_calls;    // "on_press" in scene files
  std::vector<UiCall> release_calls;  // "on_release" in scene files

  void on_press() override;
  void on_release() override;
  void on_disable() override;

 private:
  bool held_ = false;
};

}  // namespace engine
