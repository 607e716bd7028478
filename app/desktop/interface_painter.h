#pragma once
// Paints the engine's interface model (ui_draw_list) with ImGui draw lists: images as plain, rounded or round
// sprites with their fill, texts in DejaVu with alignment and word wrap, masks as clip rectangles. Interface
// units (1280 x 720) are stretched to the window as the pointer mapping is, so a press lands on what is drawn.
// Internal to the desktop front-end; needs an ImGui frame in progress.
#include <glm/glm.hpp>
#include <vector>

#include "engine/base/ref.h"
#include "engine/ui/canvas.h"

struct ImDrawList;
struct ImFont;

namespace engine {
class SceneObject;
struct UiDrawItem;
}  // namespace engine

namespace app {

struct InterfaceFonts {
  ImFont* regular = nullptr;
  ImFont* bold = nullptr;
};

class InterfacePainter {
 public:
  // `pixels_per_unit`: window pixels per interface unit on each axis.
  InterfacePainter(ImDrawList& list, InterfaceFonts fonts, glm::vec2 pixels_per_unit)
      : list_(list), fonts_(fonts), scale_(pixels_per_unit) {}

  // Objects shown pressed (a held mouse button or a held key binding); their images are darkened.
  void set_pressed(std::vector<const engine::SceneObject*> pressed) { pressed_ = std::move(pressed); }

  // Paints the items of one render mode, in list order.
  void paint(const std::vector<engine::UiDrawItem>& items, engine::UiSpace mode);
  void paint(const engine::UiDrawItem& item);

 private:
  void paint_image(const engine::UiDrawItem& item, glm::vec2 min, glm::vec2 max);
  void paint_text(const engine::UiDrawItem& item, glm::vec2 min, glm::vec2 max);
  bool is_pressed(const engine::SceneObject* object) const;

  ImDrawList& list_;
  InterfaceFonts fonts_;
  glm::vec2 scale_;
  std::vector<const engine::SceneObject*> pressed_;
};

// How much darker a pressed control is drawn.
inline constexpr float kPressedShade = 0.72f;

}  // namespace app
