/*
 * Fills the render scale settings by trying the fixed flag, the automatic flag, a repeatable run
 * and the stored choice in that order, returning at the first match.
 */
#include "app/render_scale_choice.h"

namespace app {

engine::RenderScaleSettings render_scale_for(const RunOptions& o, game::PictureSize chosen) {
  engine::RenderScaleSettings scale;
  if (o.render_scale) {
    scale.fixed = *o.render_scale;
    return scale;
  }
  if (o.render_scale_auto) {
    scale.automatic = true;
    return scale;
  }
  const bool repeatable = o.frames || o.seconds || o.bench_frames || !o.script_file.empty() ||
                          !o.screenshot_file.empty() || !o.loading_screenshots_dir.empty();
  if (repeatable) return scale;
  scale.automatic = chosen == game::PictureSize::automatic;
  // Filled in for the automatic choice too.
  scale.fixed = game::picture_size_fraction(chosen);
  return scale;
}

}  // namespace app
