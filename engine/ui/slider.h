#pragma once
// A horizontal value bar. The value is kept within min..max (and whole when whole_steps is set)
// on every write, including writes of the bounds. An optional fill rectangle and handle rectangle are
// stretched and moved to show the value, so the front-end draws a slider as its ordinary images.
#include <vector>

#include "engine/scene/component.h"
#include "engine/ui/register.h"
#include "engine/ui/ui_call.h"
#include "engine/ui/ui_rect.h"

namespace engine {

class Slider : public Component {
  MALLCART_COMPONENT(Slider)

 public:
  bool whole_steps = false;
  // False: the pointer cannot drag it; code can still set the value.
  bool interactive = true;
  // Its anchors span 0..normalized value horizontally.
  Ref<UiRect> fill_bar;
  // Its anchors sit at the normalized value horizontally.
  Ref<UiRect> handle;
  // Runs when a write changes the value; calls without a fixed argument receive the new value (float).
  std::vector<UiCall> on_change;

  float value() const;
  void set_value(float value);
  float min_value() const { return min_value_; }
  float max_value() const { return max_value_; }
  // Bounds may be written in either order; the value is re-clamped to the new range (which, while min is
  // above max, pins it to min).
  void set_min_value(float v);
  void set_max_value(float v);
  // 0..1 position of the value in the range (0 for an empty range).
  float normalized_value() const;
  void set_normalized_value(float t);

  void on_enable() override;

 private:
  friend void register_ui_components(ComponentRegistry&);
  float clamp_value(float v) const;
  // Clamps the stored value, moves the fill and handle, and notifies when the value differs from `before`.
  void settle(float before);
  void update_visuals();

  float min_value_ = 0.0f;
  float max_value_ = 1.0f;
  float value_ = 0.0f;
};

}  // namespace engine
