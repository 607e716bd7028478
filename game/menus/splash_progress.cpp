/*
 * Fills the bar by the share of real time passed: with seconds at 6, it stands at 0.25 after 1.5
 * seconds.
 */
#include "game/menus/splash_progress.h"

#include <algorithm>

#include "engine/scene/world.h"
#include "engine/ui/ui_image.h"

namespace game {

void SplashProgress::on_first_frame() { started_ = world().clock().real_time; }

void SplashProgress::on_frame() {
  if (!bar) return;
  const double elapsed = world().clock().real_time - started_;
  bar->set_fill(static_cast<float>(std::clamp(elapsed / std::max(double(seconds), 1e-3), 0.0, 1.0)));
}

}  // namespace game
