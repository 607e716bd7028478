#include "app/desktop/marker_painter.h"

#include <imgui.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <string>

#include "engine/render/camera_view.h"
#include "engine/ui/ui_box.h"
#include "packages/navmarker/navigation_marker.h"

namespace app {
namespace {

// The bands the top bar (pause, timer, coins, the leg's instruction) and the pedals use: markers stay between.
constexpr float kTopBand = 200.0f, kBottomBand = 80.0f, kEdgeMargin = 56.0f;
constexpr float kArrowSize = 34.0f;  // interface units from the tip to the base
constexpr float kLabelSize = 24.0f;

ImU32 colour(glm::vec4 c) {
  c = glm::clamp(c, 0.0f, 1.0f);
  return IM_COL32(int(c.r * 255 + 0.5f), int(c.g * 255 + 0.5f), int(c.b * 255 + 0.5f), int(c.a * 255 + 0.5f));
}

}  // namespace

void paint_markers(ImDrawList& list, InterfaceFonts fonts, glm::vec2 scale, const engine::World& world,
                   const engine::CameraView& camera) {
  ImFont* font = fonts.bold ? fonts.bold : fonts.regular;
  auto px = [&](glm::vec2 v) { return ImVec2(v.x * scale.x, v.y * scale.y); };
  const ImU32 ink = IM_COL32(12, 14, 24, 235);
  for (const pkg::NavigationMarker* marker : pkg::active_markers(world)) {
    pkg::MarkerProjection p = pkg::project_marker(marker->world_position(), camera.view_projection(), camera.position,
                                                  engine::interface_screen(), kEdgeMargin);
    glm::vec2 at = p.position;
    // Tip direction: down onto the place while it is in view, towards it from the edge otherwise.
    glm::vec2 dir = p.on_screen ? glm::vec2(0.0f, 1.0f) : glm::vec2(std::cos(p.angle), std::sin(p.angle));
    at.y = std::clamp(at.y, kTopBand, engine::interface_screen().y - kBottomBand);
    const glm::vec2 side(-dir.y, dir.x);
    const glm::vec2 tip = p.on_screen ? at : at + dir * (kArrowSize * 0.5f);
    const glm::vec2 base = tip - dir * kArrowSize;
    const glm::vec2 a = base + side * (kArrowSize * 0.6f), b = base - side * (kArrowSize * 0.6f);
    // A dark rim under the coloured arrow keeps it visible on light floors and bright shop fronts.
    const glm::vec2 grow = dir * 5.0f;
    list.AddTriangleFilled(px(tip + grow), px(a - dir * 3.0f + side * 4.0f), px(b - dir * 3.0f - side * 4.0f), ink);
    list.AddTriangleFilled(px(tip), px(a), px(b), colour(marker->color));

    std::string text = marker->label;
    if (marker->show_distance) {
      const int metres = int(std::lround(p.distance));
      text += (text.empty() ? "" : "  ") + std::to_string(metres) + " m";
    }
    if (text.empty() || !font) continue;
    const float size = kLabelSize * scale.y;
    const ImVec2 extent = font->CalcTextSizeA(size, FLT_MAX, 0.0f, text.c_str());
    const glm::vec2 box(extent.x / scale.x + 20.0f, kLabelSize + 10.0f);
    // The plate sits beyond the arrow's base, on the screen side, and never leaves the screen.
    const float reach = std::abs(dir.x) * box.x * 0.5f + std::abs(dir.y) * box.y * 0.5f;  // half the plate along dir
    glm::vec2 centre = base - dir * (reach + 8.0f);
    if (p.on_screen) {
      centre = base - glm::vec2(0.0f, box.y * 0.5f + 6.0f);
      // Above an arrow held down at the top bar the plate would sit under the leg's instruction: below the
      // tip it is clear, and the place it points at is above.
      if (centre.y - box.y * 0.5f < kTopBand) centre = tip + glm::vec2(0.0f, box.y * 0.5f + 6.0f);
    }
    centre = glm::clamp(centre, box * 0.5f + glm::vec2(8.0f), engine::interface_screen() - box * 0.5f - glm::vec2(8.0f));
    list.AddRectFilled(px(centre - box * 0.5f), px(centre + box * 0.5f), ink, 8.0f * scale.y);
    list.AddText(font, size, ImVec2(std::round((centre.x) * scale.x - extent.x * 0.5f), std::round((centre.y - kLabelSize * 0.5f) * scale.y)),
                 IM_COL32(255, 255, 255, 255), text.c_str());
  }
}

}  // namespace app
