#include "engine/ui/ui_rect.h"

#include <glm/common.hpp>
#include <algorithm>
#include <vector>

#include "engine/ui/canvas.h"
#include "engine/ui/ui_layout.h"

namespace engine {

UiBox LayoutFrame::screen_rect() const {
  glm::vec2 a = offset + scale * rect.min;
  glm::vec2 b = offset + scale * rect.max();
  // A negative scale mirrors the rectangle; it still covers the same area.
  return {glm::min(a, b), glm::abs(b - a)};
}

LayoutFrame canvas_frame(const Canvas& canvas) {
  const glm::vec2 reference = canvas.reference();
  const glm::vec2 screen = interface_screen();
  // One scale on both axes; the canvas's own space grows on the axis the screen has more room on, so
  // anchors still reach the screen's edges.
  const float scale = std::min(screen.x / reference.x, screen.y / reference.y);
  return {{glm::vec2(0.0f), screen / scale}, glm::vec2(scale), glm::vec2(0.0f)};
}

LayoutFrame screen_frame() { return {{glm::vec2(0.0f), interface_screen()}, glm::vec2(1.0f), glm::vec2(0.0f)}; }

LayoutFrame child_frame(const LayoutFrame& parent, const SceneObject& child) {
  const UiRect* rt = child.find_component<UiRect>();
  UiBox local = rt ? rt->local_rect(parent.rect) : parent.rect;
  glm::vec2 pivot = rt ? rt->pivot : glm::vec2(0.5f);
  glm::vec2 s(child.local_scale());
  glm::vec2 pivot_point = local.min + local.size * pivot;
  // Parent mapping after scaling about the pivot point: p -> q + (p - q) * s.
  return {local, parent.scale * s, parent.offset + parent.scale * pivot_point * (glm::vec2(1.0f) - s)};
}

UiBox UiRect::local_rect(const UiBox& parent) const {
  glm::vec2 anchor_lo = parent.min + anchor_min * parent.size;
  glm::vec2 anchor_size = (anchor_max - anchor_min) * parent.size;
  glm::vec2 box_size = anchor_size + size;
  glm::vec2 pivot_point = anchor_lo + anchor_size * pivot + offset;
  return {pivot_point - box_size * pivot, box_size};
}

UiBox UiRect::rect() const { return screen_rect(object()); }

UiBox screen_rect(const SceneObject& object) {
  std::vector<const SceneObject*> chain;  // object .. root
  for (const SceneObject* o = &object; o; o = o->parent()) chain.push_back(o);
  std::size_t top = chain.size() - 1;  // the root, or the outermost Canvas when there is one
  const Canvas* canvas = nullptr;
  for (std::size_t i = chain.size(); i-- > 0;)
    if (const Canvas* c = chain[i]->find_component<Canvas>()) {
      top = i;
      canvas = c;
      break;
    }
  LayoutFrame frame = canvas ? canvas_frame(*canvas) : screen_frame();
  for (std::size_t i = top; i-- > 0;) frame = child_frame(frame, *chain[i]);
  return frame.screen_rect();
}

}  // namespace engine
