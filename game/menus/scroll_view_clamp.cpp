#include "game/menus/scroll_view_clamp.h"

#include <algorithm>
#include <limits>

#include "engine/ui/ui_rect.h"

namespace game {

namespace {
// Screen x extent of the content's active children, or false when there is none.
bool children_span(const engine::SceneObject& content, float& lo, float& hi) {
  lo = std::numeric_limits<float>::max();
  hi = std::numeric_limits<float>::lowest();
  for (const auto& child : content.children()) {
    if (!child->active_flag()) continue;
    const engine::UiBox r = engine::screen_rect(*child);
    lo = std::min(lo, r.min.x);
    hi = std::max(hi, r.max().x);
  }
  return lo <= hi;
}
}  // namespace

void ScrollViewClamp::clamp() {
  if (!content) return;
  engine::SceneObject& panel = content->object();
  float lo = 0.0f, hi = 0.0f;
  if (!children_span(panel, lo, hi)) return;
  const engine::UiBox view = engine::screen_rect(object());
  float shift = 0.0f;  // screen units to move the content by
  if (hi - lo <= view.size.x)
    shift = view.center().x - (lo + hi) * 0.5f;
  else if (lo > view.min.x)
    shift = view.min.x - lo;
  else if (hi < view.max().x)
    shift = view.max().x - hi;
  if (shift == 0.0f) return;
  // Screen units per layout unit of the content's anchored position, measured rather than derived so any
  // canvas resolution and scaled parent is handled.
  const float before = engine::screen_rect(panel).min.x;
  content->offset.x += 1.0f;
  const float per_unit = engine::screen_rect(panel).min.x - before;
  content->offset.x -= 1.0f;
  if (per_unit == 0.0f) return;
  content->offset.x += shift / per_unit;
}

}  // namespace game
