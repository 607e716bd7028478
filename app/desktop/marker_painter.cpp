#include "app/desktop/marker_painter.h"

#include <imgui.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <glm/common.hpp>
#include <glm/geometric.hpp>
#include <string>

#include "engine/render/camera_view.h"
#include "engine/ui/ui_box.h"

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

MarkerLayout lay_out_marker(const pkg::MarkerProjection& p, glm::vec2 box, glm::vec2 screen) {
  const glm::vec2 at = p.position;
  // Tip direction: down onto the place while it is in view, towards it from the edge otherwise.
  const glm::vec2 dir = p.on_screen ? glm::vec2(0.0f, 1.0f) : glm::vec2(std::cos(p.angle), std::sin(p.angle));
  const glm::vec2 side(-dir.y, dir.x);
  MarkerLayout out;
  out.tip = p.on_screen ? at : at + dir * (kArrowSize * 0.5f);
  glm::vec2 base = out.tip - dir * kArrowSize;
  out.left = base + side * (kArrowSize * 0.6f);
  out.right = base - side * (kArrowSize * 0.6f);
  // The whole arrow, not only its point, stays between the bands.
  const float top = std::min({out.tip.y, out.left.y, out.right.y});
  const float bottom = std::max({out.tip.y, out.left.y, out.right.y});
  const float shift = std::max(0.0f, kTopBand - top) + std::min(0.0f, screen.y - kBottomBand - bottom);
  for (glm::vec2* v : {&out.tip, &out.left, &out.right, &base}) v->y += shift;

  // The plate sits beyond the arrow's base, on the screen side.
  const float reach =
      std::abs(dir.x) * box.x * 0.5f + std::abs(dir.y) * box.y * 0.5f;  // half the plate along dir
  glm::vec2 centre = base - dir * (reach + 8.0f);
  if (p.on_screen) {
    centre = base - glm::vec2(0.0f, box.y * 0.5f + 6.0f);
    if (centre.y - box.y * 0.5f < kTopBand) centre.y = out.tip.y + box.y * 0.5f + 10.0f;
  }
  const glm::vec2 low(box.x * 0.5f + 8.0f, kTopBand + box.y * 0.5f);
  const glm::vec2 high(screen.x - box.x * 0.5f - 8.0f, screen.y - kBottomBand - box.y * 0.5f);
  centre = glm::clamp(centre, low, glm::max(low, high));
  out.plate_min = centre - box * 0.5f;
  out.plate_max = centre + box * 0.5f;
  return out;
}

void paint_markers(ImDrawList& list, InterfaceFonts fonts, glm::vec2 scale, const engine::World& world,
                   const engine::CameraView& camera) {
  ImFont* font = fonts.bold ? fonts.bold : fonts.regular;
  auto px = [&](glm::vec2 v) { return ImVec2(v.x * scale.x, v.y * scale.y); };
  const ImU32 ink = IM_COL32(12, 14, 24, 235);
  const glm::vec2 screen = engine::interface_screen();
  for (const pkg::NavigationMarker* marker : pkg::active_markers(world)) {
    const pkg::MarkerProjection p = pkg::project_marker(marker->world_position(), camera.view_projection(),
                                                        camera.position, screen, kEdgeMargin);
    std::string text = marker->label;
    if (marker->show_distance) {
      const int metres = int(std::lround(p.distance));
      text += (text.empty() ? "" : "  ") + std::to_string(metres) + " m";
    }
    const float size = kLabelSize * scale.y;
    const ImVec2 extent =
        font && !text.empty() ? font->CalcTextSizeA(size, FLT_MAX, 0.0f, text.c_str()) : ImVec2(0.0f, 0.0f);
    const MarkerLayout at =
        lay_out_marker(p, glm::vec2(extent.x / scale.x + 20.0f, kLabelSize + 10.0f), screen);

    // A dark rim under the coloured arrow keeps it visible on light floors and bright shop fronts.
    const glm::vec2 dir = glm::normalize(at.tip - (at.left + at.right) * 0.5f);
    const glm::vec2 side(-dir.y, dir.x);
    list.AddTriangleFilled(px(at.tip + dir * 5.0f), px(at.left - dir * 3.0f + side * 4.0f),
                           px(at.right - dir * 3.0f - side * 4.0f), ink);
    list.AddTriangleFilled(px(at.tip), px(at.left), px(at.right), colour(marker->color));
    if (text.empty() || !font) continue;
    const glm::vec2 centre = (at.plate_min + at.plate_max) * 0.5f;
    list.AddRectFilled(px(at.plate_min), px(at.plate_max), ink, 8.0f * scale.y);
    list.AddText(font, size,
                 ImVec2(std::round(centre.x * scale.x - extent.x * 0.5f),
                        std::round((centre.y - kLabelSize * 0.5f) * scale.y)),
                 IM_COL32(255, 255, 255, 255), text.c_str());
  }
}

}  // namespace app
