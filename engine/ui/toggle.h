#pragma once
// An on/off switch: a click flips on. The checkmark object is active exactly while it is on.
#include <vector>

#include "engine/scene/component.h"
#include "engine/ui/register.h"
#include "engine/ui/ui_call.h"

namespace engine {

class Toggle : public Component {
  MALLCART_COMPONENT(Toggle)

 public:
  bool interactive = true;
  Ref<SceneObject> checkmark;
  // Runs when on changes; calls without a fixed argument receive the new state (bool).
  std::vector<UiCall> on_change;

  bool is_on() const { return is_on_; }
  void set_on(bool on);
  // Flips on as a click does. False (and nothing changes) while not interactive, disabled or inactive.
  bool press();

  // Shows the checkmark to match the state the scene gave (not during activation, which must not reshape the
  // tree it walks).
  void on_first_frame() override;

 private:
  friend void register_ui_components(ComponentRegistry&);
  bool is_on_ = true;
};

}  // namespace engine
