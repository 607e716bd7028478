#include "engine/ui/ui_query.h"

#include <algorithm>
#include <utility>

#include "engine/scene/components_of.h"
#include "engine/scene/world.h"
#include "engine/ui/button.h"
#include "engine/ui/clip_rect.h"
#include "engine/ui/pointer_events.h"
#include "engine/ui/slider.h"
#include "engine/ui/text.h"
#include "engine/ui/toggle.h"
#include "engine/ui/ui_image.h"
#include "engine/ui/ui_layout.h"

namespace engine {

namespace {

// The disabled tint of selectables: greyed and half transparent.
constexpr glm::vec4 kDimmed{0.78f, 0.78f, 0.78f, 0.5f};

template <class T>
T* running(const SceneObject& object) {
  T* c = object.find_component<T>();
  return c && c->active_and_enabled() ? c : nullptr;
}

bool not_interactable(const SceneObject& object) {
  if (auto* b = running<Button>(object); b && !b->interactive) return true;
  if (auto* t = running<Toggle>(object); t && !t->interactive) return true;
  if (auto* s = running<Slider>(object); s && !s->interactive) return true;
  return false;
}

struct ScreenCanvas {
  SceneObject* object;
  const Canvas* canvas;
};

// Outermost canvases that are drawn, in draw order. Found from the World's canvas list rather than a walk of the
// whole scene: the interface asks several times a frame and the scene has thousands of objects.
std::vector<ScreenCanvas> screen_canvases(const World& world) {
  std::vector<SceneObject*> holders;
  for (const Canvas* c : components_of<Canvas>(world)) {
    SceneObject& o = c->object();
    // The first canvas of an object speaks for it; every object above it must be switched on.
    if (o.find_component<Canvas>() != c) continue;
    bool shown = true;
    for (const SceneObject* p = &o; p && shown; p = p->parent()) shown = p->active_flag();
    // A canvas below another one belongs to it.
    for (const SceneObject* p = o.parent(); p && shown; p = p->parent())
      shown = p->find_component<Canvas>() == nullptr;
    if (shown) holders.push_back(&o);
  }
  world.sort_in_scene_order(holders);
  std::vector<ScreenCanvas> out;
  for (SceneObject* o : holders) {
    const Canvas* c = o->find_component<Canvas>();
    if (c->active_and_enabled() && c->space != UiSpace::world) out.push_back({o, c});
  }
  std::stable_sort(out.begin(), out.end(), [](const ScreenCanvas& a, const ScreenCanvas& b) {
    bool a_overlay = a.canvas->space == UiSpace::screen;
    bool b_overlay = b.canvas->space == UiSpace::screen;
    if (a_overlay != b_overlay) return b_overlay;
    return a.canvas->layer < b.canvas->layer;
  });
  return out;
}

// Walks on into each active child with its frame and the clip it is drawn under: a ClipRect clips all below
// it.
template <class Visit>
void visit_children(SceneObject& object, const LayoutFrame& frame, const UiBox& rect, bool clipped,
                    const UiBox& clip, Visit&& visit) {
  UiBox child_clip = clip;
  bool child_clipped = clipped;
  if (running<ClipRect>(object)) {
    child_clip = clipped ? clip.intersect(rect) : rect;
    child_clipped = true;
  }
  for (auto& child : object.children())
    if (child->active_flag()) visit(*child, child_frame(frame, *child), child_clipped, child_clip);
}

struct Walker {
  std::vector<UiDrawItem>& items;
  const ScreenCanvas& canvas;
  glm::vec2 canvas_scale;

  void visit(SceneObject& object, const LayoutFrame& frame, bool clipped, const UiBox& clip) {
    UiBox rect = frame.screen_rect();
    bool dimmed = not_interactable(object);
    for (auto& c : object.components()) {
      if (!c->active_and_enabled()) continue;
      UiDrawItem item;
      if (auto* image = component_cast<UiImage>(std::as_const(*c))) {
        item.image = image;
        item.color = image->color;
      } else if (auto* text = component_cast<Text>(std::as_const(*c))) {
        item.text = text;
        item.color = text->color;
      } else {
        continue;
      }
      item.object = &object;
      item.rect = rect;
      item.clipped = clipped;
      item.clip = clip;
      item.render_mode = canvas.canvas->space;
      item.scale = canvas_scale;
      if (dimmed) item.color *= kDimmed;
      items.push_back(item);
    }
    visit_children(object, frame, rect, clipped, clip, [this](auto&&... a) { visit(a...); });
  }
};

// What a pointer can land on: the drawn images and texts that catch it, in draw order. Hit tests and the
// pressable buttons need nothing else of the draw list, and the autopilot and the menu focus ask every frame.
struct PointerTarget {
  SceneObject* object;
  UiBox rect;
  bool clipped;
  UiBox clip;
};

struct PressCandidate {
  Button* button;
  glm::vec2 center;  // where a tap on it lands
};

// The draw walk (same objects, same rectangles and clips) keeping only pointer targets and, when asked, the
// buttons that could be pressed, in walk order.
struct PointerWalker {
  std::vector<PointerTarget>& targets;
  std::vector<PressCandidate>* buttons;

  void visit(SceneObject& object, const LayoutFrame& frame, bool clipped, const UiBox& clip) {
    const UiBox rect = frame.screen_rect();
    for (auto& c : object.components()) {
      if (!c->active_and_enabled()) continue;
      bool catches = false;
      if (auto* image = component_cast<UiImage>(std::as_const(*c)))
        catches = image->receives_pointer;
      else if (auto* text = component_cast<Text>(std::as_const(*c)))
        catches = text->receives_pointer;
      if (catches) targets.push_back({&object, rect, clipped, clip});
    }
    if (buttons)
      if (Button* b = running<Button>(object); b && b->can_press()) buttons->push_back({b, rect.center()});
    visit_children(object, frame, rect, clipped, clip, [this](auto&&... a) { visit(a...); });
  }
};

std::vector<PointerTarget> pointer_targets(const std::vector<ScreenCanvas>& canvases,
                                           std::vector<PressCandidate>* buttons) {
  std::vector<PointerTarget> targets;
  for (const ScreenCanvas& sc : canvases) {
    PointerWalker walker{targets, buttons};
    walker.visit(*sc.object, canvas_frame(*sc.canvas), false, UiBox{});
  }
  return targets;
}

SceneObject* hit_in(const std::vector<PointerTarget>& targets, glm::vec2 p) {
  for (auto it = targets.rbegin(); it != targets.rend(); ++it)
    if (it->rect.contains(p) && (!it->clipped || it->clip.contains(p))) return it->object;
  return nullptr;
}

bool is_receiver(const SceneObject& o) {
  return running<Button>(o) || running<Toggle>(o) || running<Slider>(o) || running<PointerEvents>(o);
}

template <class Hook>
void send(SceneObject& object, Hook hook) {
  // Hooks may add or destroy components of the object; visit the ones present now that are still running.
  std::vector<Ref<Component>> targets;
  for (auto& c : object.components()) targets.emplace_back(c.get());
  for (auto& ref : targets)
    if (Component* c = ref.get(); c && c->active_and_enabled()) hook(*c);
}

}  // namespace

namespace {
std::vector<UiDrawItem> draw_list_of(const std::vector<ScreenCanvas>& canvases) {
  std::vector<UiDrawItem> items;
  for (const ScreenCanvas& sc : canvases) {
    LayoutFrame frame = canvas_frame(*sc.canvas);
    Walker walker{items, sc, frame.scale};
    walker.visit(*sc.object, frame, false, UiBox{});
  }
  return items;
}
}  // namespace

std::vector<UiDrawItem> ui_draw_list(const World& world) { return draw_list_of(screen_canvases(world)); }

SceneObject* ui_hit_test(const World& world, glm::vec2 position) {
  return hit_in(pointer_targets(screen_canvases(world), nullptr), position);
}

SceneObject* pointer_receiver(SceneObject& hit) {
  for (SceneObject* o = &hit; o; o = o->parent()) {
    if (is_receiver(*o)) return o;
    if (o->find_component<Canvas>()) break;
  }
  return &hit;
}

void send_pointer_down(SceneObject& object) {
  send(object, [](Component& c) { c.on_press(); });
}

void send_pointer_up(SceneObject& object) {
  send(object, [](Component& c) { c.on_release(); });
}

Button* find_button(const World& world, std::string_view path) {
  SceneObject* o = world.find(path);
  return o ? o->find_component<Button>() : nullptr;
}

bool press_by_path(World& world, std::string_view path) {
  SceneObject* object = world.find(path);
  if (!object || !object->active_in_tree() || !is_receiver(*object)) return false;
  Button* button = running<Button>(*object);
  Toggle* toggle = running<Toggle>(*object);
  if ((button && !button->interactive) || (toggle && !toggle->interactive)) return false;
  Ref<SceneObject> ref(object);
  send_pointer_down(*object);
  // The press hooks may have hidden or removed the object; a real release would then reach nothing.
  if (!ref || !object->active_in_tree()) return true;
  send_pointer_up(*object);
  if (Button* b = running<Button>(*object)) b->press();
  if (Toggle* t = running<Toggle>(*object)) t->press();
  return true;
}

std::optional<UiBox> ui_rect_by_path(const World& world, std::string_view path) {
  SceneObject* object = world.find(path);
  if (!object || !object->active_in_tree()) return std::nullopt;
  return screen_rect(*object);
}

std::vector<Button*> ui_pressable_buttons(const World& world) {
  std::vector<PressCandidate> candidates;
  const std::vector<PointerTarget> targets = pointer_targets(screen_canvases(world), &candidates);
  std::vector<Button*> out;
  for (const PressCandidate& c : candidates) {
    SceneObject* hit = hit_in(targets, c.center);
    if (hit && pointer_receiver(*hit) == &c.button->object()) out.push_back(c.button);
  }
  return out;
}

}  // namespace engine
