/*
 * Funnels every setter through settle, which clamps the stored value, moves the visuals and then
 * notifies. The calls in on_change therefore find the slider already up to date.
 */
#include "engine/ui/slider.h"

#include <algorithm>
#include <cmath>

#include "engine/ui/ui_image.h"

namespace engine {

float Slider::clamp_value(float v) const {
  // NaN would pass through rounding, so it is replaced by the minimum first.
  if (std::isnan(v)) v = min_value_;
  if (whole_steps) v = std::round(v);
  // min above max pins to min rather than handing std::clamp an empty range.
  return std::max(min_value_, std::min(v, max_value_));
}

float Slider::value() const { return clamp_value(value_); }

void Slider::settle(float before) {
  value_ = clamp_value(value_);
  update_visuals();
  if (value_ != before) invoke_calls(world(), on_change, value_);
}

void Slider::set_value(float v) {
  float before = value();
  value_ = v;
  settle(before);
}

void Slider::set_min_value(float v) {
  float before = value();
  min_value_ = v;
  settle(before);
}

void Slider::set_max_value(float v) {
  // Read before the bound changes, to compare against the value under the old range. With value 8
  // in 0..10, a new max of 5 stores 5 and notifies with 5.
  float before = value();
  max_value_ = v;
  settle(before);
}

float Slider::normalized_value() const {
  float range = max_value_ - min_value_;
  return range > 0.0f ? (value() - min_value_) / range : 0.0f;
}

void Slider::set_normalized_value(float t) {
  // std::clamp would let NaN through and set_value would then jump to the minimum; returning keeps
  // the current value.
  if (std::isnan(t)) return;
  t = std::clamp(t, 0.0f, 1.0f);
  set_value(min_value_ + (max_value_ - min_value_) * t);
}

void Slider::on_enable() { update_visuals(); }

void Slider::update_visuals() {
  float t = normalized_value();
  if (UiRect* fill = fill_bar.get()) {
    UiImage* image = fill->object().find_component<UiImage>();
    // A filled image shows the fraction itself; any other fill is stretched by its anchors, to a
    // quarter of the parent's width for 2.5 in 0..10.
    if (image && image->type == ImageDraw::filled) {
      image->set_fill(t);
    } else {
      fill->anchor_min = {0.0f, 0.0f};
      fill->anchor_max = {t, 1.0f};
    }
  }
  if (UiRect* knob = handle.get()) {
    knob->anchor_min = {t, 0.0f};
    knob->anchor_max = {t, 1.0f};
  }
}

}  // namespace engine
