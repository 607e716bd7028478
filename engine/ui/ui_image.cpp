/*
 * Clamps the fill amount both when it is written and when it is read.
 */
#include "engine/ui/ui_image.h"

#include <algorithm>
#include <cmath>

namespace engine {

namespace {
// std::clamp would let NaN through, so it is caught first.
float unit(float v) { return std::isnan(v) ? 0.0f : std::clamp(v, 0.0f, 1.0f); }
}  // namespace

float UiImage::fill() const { return unit(fill_); }
void UiImage::set_fill(float amount) { fill_ = unit(amount); }

}  // namespace engine
