#include "engine/render/render_scale.h"

#include <algorithm>
#include <cmath>

namespace engine {
namespace {
// Going down aims below the budget and going up needs a prediction well inside it: the gap between the
// two keeps a frame time that wobbles around one scale from flipping between two.
constexpr double kOver = 1.05;        // a window's median above budget * this lowers the scale
constexpr double kAimDown = 0.9;      // ... to where the pixel count predicts budget * this
constexpr double kRiseRoom = 0.8;     // a step up needs its predicted median under budget * this
constexpr int kLongestRiseWait = 64;  // windows, about 16 s
}  // namespace

RenderScaleController::RenderScaleController(const RenderScaleSettings& settings) { set_settings(settings); }

void RenderScaleController::set_settings(const RenderScaleSettings& settings) {
  settings_ = settings;
  settings_.fixed = std::clamp(std::isfinite(settings.fixed) ? settings.fixed : 1.0f, kMinScale, 1.0f);
  settings_.floor = std::clamp(std::isfinite(settings.floor) ? settings.floor : 0.5f, kMinScale, 1.0f);
  settings_.step = std::clamp(std::isfinite(settings.step) ? settings.step : 0.05f, 0.01f, 0.5f);
  if (!(settings_.budget > 0.0)) settings_.budget = 1.0 / 60.0;
  // Automatic mode starts at full size: a machine that can afford it never sees a softer picture.
  scale_ = settings_.automatic ? 1.0f : settings_.fixed;
  count_ = 0;
  sum_ = 0.0;
  last_was_rise_ = false;
  rise_wait_ = 1;
  windows_at_ = 0;
  changes_ = 0;
}

float RenderScaleController::quantise_down(float scale) const {
  const float steps = std::floor(scale / settings_.step + 1e-4f);
  return std::clamp(steps * settings_.step, settings_.floor, 1.0f);
}

void RenderScaleController::change_to(float scale) {
  last_was_rise_ = scale > scale_;
  scale_ = scale;
  windows_at_ = 0;
  ++changes_;
}

void RenderScaleController::add_frame(double seconds) {
  if (!settings_.automatic || !(seconds >= 0.0) || seconds > kStall) return;
  constexpr int kCapacity = int(sizeof samples_ / sizeof samples_[0]);
  if (count_ < kCapacity) samples_[count_++] = seconds;
  sum_ += seconds;
  if (sum_ < kWindowSeconds && count_ < kCapacity) return;
  if (count_ < kWindowFrames) return;

  std::nth_element(samples_, samples_ + count_ / 2, samples_ + count_);
  const double median = samples_[count_ / 2];
  count_ = 0;
  sum_ = 0.0;
  ++windows_at_;
  const double budget = settings_.budget;
  if (median > budget * kOver && scale_ > settings_.floor) {
    // A rise that did not fit: back down, and wait longer before the next one.
    if (last_was_rise_ && windows_at_ <= 2) rise_wait_ = std::min(rise_wait_ * 2, kLongestRiseWait);
    // Pixels cost by area; frame parts that do not shrink make this an underestimate, which the next
    // window corrects by stepping down again.
    const float aim = scale_ * float(std::sqrt(budget * kAimDown / median));
    float lower = quantise_down(aim);
    if (lower >= scale_) lower = std::max(settings_.floor, quantise_down(scale_ - settings_.step));
    if (lower < scale_) change_to(lower);
    return;
  }
  if (scale_ < 1.0f && windows_at_ >= rise_wait_) {
    const float up = std::min(1.0f, quantise_down(scale_ + settings_.step * 1.0001f));
    const double predicted = median * double(up / scale_) * double(up / scale_);
    if (up > scale_ && predicted < budget * kRiseRoom) change_to(up);
  }
}

}  // namespace engine
