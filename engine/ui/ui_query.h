#pragma once
// Read-only views of the interface for the front-end (what to draw) and for scripts and the autopilot (what
// can be pressed), plus the scripted press.
//
// Draw order: screen-space-camera canvases, then overlay canvases, each group by ascending layer
// (ties in scene order: scene roots, then persistent roots); inside a canvas, parents before children and
// earlier siblings before later ones, components in their order on the object. Later items are on top.
// Inactive objects and disabled components are skipped with everything below them; world-space canvases are
// not part of the screen interface.
#include <glm/vec2.hpp>
#include <glm/vec4.hpp>
#include <optional>
#include <string_view>
#include <vector>

#include "engine/ui/canvas.h"
#include "engine/ui/ui_box.h"

namespace engine {

class Button;
class SceneObject;
class Text;
class UiImage;
class World;

struct UiDrawItem {
  SceneObject* object = nullptr;
  // Exactly one of image and text is set.
  const UiImage* image = nullptr;
  const Text* text = nullptr;
  UiBox rect;            // interface units
  bool clipped = false;  // when set, draw only inside clip (a ClipRect above)
  UiBox clip;
  UiSpace render_mode = UiSpace::screen;
  // Component colour, dimmed when the object carries a Button, Toggle or Slider that is not interactive.
  glm::vec4 color{1.0f};
  // Interface units per canvas unit (font sizes scale by scale.y); 1 for canvases of the default resolution.
  glm::vec2 scale{1.0f};
};

std::vector<UiDrawItem> ui_draw_list(const World& world);

// The topmost raycast target under `position` (an Image or Text with receives_pointer, inside any clip), or
// nullptr when the pointer is over no interface element.
SceneObject* ui_hit_test(const World& world, glm::vec2 position);
// The object a press on `hit` belongs to: hit or its nearest ancestor carrying a Button, Toggle, Slider or
// PointerEvents; hit itself when there is none.
SceneObject* pointer_receiver(SceneObject& hit);

// Every enabled component of `object` gets on_press / on_release (components added or destroyed by
// the hooks themselves are not visited this time).
void send_pointer_down(SceneObject& object);
void send_pointer_up(SceneObject& object);

// The Button on the object at `path` ("Canvas/Menu/PlayBtn"), or nullptr.
Button* find_button(const World& world, std::string_view path);
// A tap by object path, as headless scripts and the autopilot press: pointer down and up on the object, then
// its Button clicks / Toggle flips. Returns false and does nothing when there is no such object, it is not
// active in the hierarchy, or it carries a Button or Toggle that is not interactive. It does not test
// whether something covers the object.
bool press_by_path(World& world, std::string_view path);
// The screen rectangle of the object at `path` when it exists and is active in the hierarchy.
std::optional<UiBox> ui_rect_by_path(const World& world, std::string_view path);
// Buttons that a tap on their centre would click now: interactive, active, and not covered by another
// element. In draw order.
std::vector<Button*> ui_pressable_buttons(const World& world);

}  // namespace engine
