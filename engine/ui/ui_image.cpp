#include "engine/ui/ui_image.h"

#include <algorithm>
#include <cmath>

namespace engine {

namespace {
float unit(float v) { return std::isnan(v) ? 0.0f : std::clamp(v, 0.0f, 1.0f); }
}  // namespace

float UiImage::fill_amount() const { return unit(fill_amount_); }
void UiImage::set_fill_amount(float amount) { fill_amount_ = unit(amount); }

}  // namespace engine
