/*
 * Draws interface items into an ImGui draw list as plain vector shapes and text, with positions
 * multiplied by scale_. The list version of paint() keeps the items of one render mode in the
 * order given, so later ones cover earlier ones. Each item then draws its image first and its text
 * over it, both inside the item's clip rectangle if it has one.
 */
#include "app/desktop/interface_painter.h"

#include <imgui.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <string_view>

#include "engine/scene/scene_object.h"
#include "engine/ui/text.h"
#include "engine/ui/ui_image.h"
#include "engine/ui/ui_query.h"

namespace app {
namespace {

constexpr float kPi = 3.14159265358979f;

ImU32 colour(glm::vec4 c) {
  // Clamped because IM_COL32 shifts the channels into one integer, where a value above 255 would
  // spill into its neighbour.
  c = glm::clamp(c, 0.0f, 1.0f);
  return IM_COL32(int(std::lround(c.r * 255)), int(std::lround(c.g * 255)), int(std::lround(c.b * 255)),
                  int(std::lround(c.a * 255)));
}

ImVec2 im(glm::vec2 v) { return {v.x, v.y}; }

enum class Shape { Rect, Rounded, Circle };

Shape shape_of(std::string_view sprite) {
  if (sprite == "rounded") return Shape::Rounded;
  if (sprite == "circle") return Shape::Circle;
  return Shape::Rect;  // "" and names without a drawing of their own
}

// Corner radius of rounded sprites: a quarter of the short side, so small chips look like pills and big
// panels keep modest corners.
float corner_radius(glm::vec2 size, float pixels_per_unit) {
  // The size is already scaled, so the cap is scaled too. At scale 1, a 200 x 40 chip gets 10,
  // while a 400 x 300 panel would get 75 and is held to 24.
  return std::min(std::min(size.x, size.y) * 0.25f, 24.0f * pixels_per_unit);
}

void fill_shape(ImDrawList& list, Shape shape, glm::vec2 min, glm::vec2 max, ImU32 c, float pixels_per_unit) {
  const glm::vec2 size = max - min;
  switch (shape) {
    case Shape::Rect: list.AddRectFilled(im(min), im(max), c); break;
    case Shape::Rounded: list.AddRectFilled(im(min), im(max), c, corner_radius(size, pixels_per_unit)); break;
    case Shape::Circle: {
      const float r = std::min(size.x, size.y) * 0.5f;
      // Bigger circles get more segments: radius 10 is raised to 12, radius 60 gets 30.
      list.AddCircleFilled(im((min + max) * 0.5f), r, c, std::clamp(int(r / 2.0f), 12, 64));
      break;
    }
  }
}

// The part of a sweep clockwise from the top; drawn as convex slices of at most a quarter turn.
void fill_sweep(ImDrawList& list, glm::vec2 centre, float radius, float amount, ImU32 c) {
  const float total = 2.0f * kPi * amount;
  const float start = -0.5f * kPi;  // y grows downwards, so growing angles turn clockwise on screen
  // A pie slice beyond half a turn is not convex, hence the quarter steps: an amount of 0.6 gives
  // slices of 90, 90 and 36 degrees. The small tolerance stops rounding from adding an empty last
  // slice.
  for (float done = 0.0f; done < total - 1e-4f; done += 0.5f * kPi) {
    const float a0 = start + done, a1 = start + std::min(total, done + 0.5f * kPi);
    list.PathLineTo(im(centre));
    list.PathArcTo(im(centre), radius, a0, a1, 16);
    list.PathFillConvex(c);
  }
}

}  // namespace

bool InterfacePainter::is_pressed(const engine::SceneObject* object) const {
  return std::find(pressed_.begin(), pressed_.end(), object) != pressed_.end();
}

void InterfacePainter::paint(const std::vector<engine::UiDrawItem>& items, engine::UiSpace mode) {
  for (const engine::UiDrawItem& item : items)
    if (item.render_mode == mode) paint(item);
}

void InterfacePainter::paint(const engine::UiDrawItem& item) {
  const glm::vec2 min = item.rect.min * scale_, max = item.rect.max() * scale_;
  if (item.clipped) {
    // The true argument intersects with the clip already in force, so an item can only narrow it.
    // The early returns in the two calls below cannot skip the matching pop.
    list_.PushClipRect(im(item.clip.min * scale_), im(item.clip.max() * scale_), true);
  }
  if (item.image) paint_image(item, min, max);
  if (item.text) paint_text(item, min, max);
  if (item.clipped) list_.PopClipRect();
}

void InterfacePainter::paint_image(const engine::UiDrawItem& item, glm::vec2 min, glm::vec2 max) {
  const engine::UiImage& image = *item.image;
  glm::vec4 c = item.color;
  // Only the colour is darkened; alpha stays, and so does the item's text.
  if (is_pressed(item.object)) c = glm::vec4(glm::vec3(c) * kPressedShade, c.a);
  if (c.a <= 0.0f || max.x <= min.x || max.y <= min.y) return;
  const ImU32 packed = colour(c);
  const Shape shape = shape_of(image.sprite);
  const float unit = scale_.y;
  if (image.type != engine::ImageDraw::filled) {
    fill_shape(list_, shape, min, max, packed, unit);
    return;
  }
  const float amount = image.fill();
  if (amount <= 0.0f) return;
  if (amount >= 1.0f) {
    fill_shape(list_, shape, min, max, packed, unit);
    return;
  }
  switch (image.fill_shape) {
    case engine::FillShape::horizontal:
      // The whole shape clipped to the filled part keeps rounded ends where the bar really ends.
      list_.PushClipRect(im(min), ImVec2(min.x + (max.x - min.x) * amount, max.y), true);
      fill_shape(list_, shape, min, max, packed, unit);
      list_.PopClipRect();
      break;
    case engine::FillShape::vertical:
      // The bar fills from the bottom up: with y from 100 to 200 and an amount of 0.3, the clip
      // begins at 170.
      list_.PushClipRect(ImVec2(min.x, max.y - (max.y - min.y) * amount), im(max), true);
      fill_shape(list_, shape, min, max, packed, unit);
      list_.PopClipRect();
      break;
    case engine::FillShape::radial: {
      const glm::vec2 size = max - min, centre = (min + max) * 0.5f;
      // Other shapes use half the diagonal so that the sweep reaches the corners, and the clip
      // cuts off the rest: an 80 x 60 box needs radius 50.
      const float radius = shape == Shape::Circle ? std::min(size.x, size.y) * 0.5f : glm::length(size) * 0.5f;
      list_.PushClipRect(im(min), im(max), true);
      fill_sweep(list_, centre, radius, amount, packed);
      list_.PopClipRect();
      break;
    }
  }
}

void InterfacePainter::paint_text(const engine::UiDrawItem& item, glm::vec2 min, glm::vec2 max) {
  const engine::Text& text = *item.text;
  const std::string& s = text.text();
  ImFont* font = text.bold && fonts_.bold ? fonts_.bold : fonts_.regular;
  if (s.empty() || !font || item.color.a <= 0.0f) return;
  // Only the vertical scale counts, so glyphs keep their proportions when the window is stretched.
  const float size = float(std::max(text.font_size, 1)) * item.scale.y * scale_.y;
  if (size < 1.0f) return;
  const float width = std::max(max.x - min.x, 1.0f);
  const float glyph_scale = size / font->FontSize;

  // Word-wrapped lines, each aligned on its own as a text block is.
  struct Line {
    // These point into the text's own string, which must stay unchanged until the lines are drawn.
    const char* begin;
    const char* end;
    float width;
  };
  std::vector<Line> lines;
  const char* p = s.data();
  const char* const end = s.data() + s.size();
  // With <= rather than <, text ending in a newline still gets its last, empty line.
  while (p <= end) {
    const char* para_end = std::find(p, end, '\n');
    const char* q = p;
    // The body runs at least once, so an empty paragraph adds a line and keeps its height.
    do {
      const char* wrap = font->CalcWordWrapPositionA(glyph_scale, q, para_end, width);
      if (wrap <= q) wrap = std::min(q + 1, para_end);  // a word wider than the box still shows
      // Trailing spaces go before measuring, or they would shift centred and right-aligned lines.
      const char* line_end = wrap;
      while (line_end > q && line_end[-1] == ' ') --line_end;
      lines.push_back({q, line_end, font->CalcTextSizeA(size, FLT_MAX, 0.0f, q, line_end).x});
      q = wrap;
      while (q < para_end && *q == ' ') ++q;
    } while (q < para_end);
    if (para_end == end) break;
    p = para_end + 1;
  }

  const int a = static_cast<int>(text.align);
  // An align value of 5 gives column 2 and row 1: right, middle.
  const int column = a % 3, row = a / 3;  // 0 left/upper, 1 centre/middle, 2 right/lower
  const float block = size * float(lines.size());
  float y = min.y;
  // A block taller than its box sticks out equally at both ends here, and only at the top when
  // aligned low.
  if (row == 1) y = (min.y + max.y - block) * 0.5f;
  if (row == 2) y = max.y - block;
  const ImU32 c = colour(item.color);
  for (const Line& line : lines) {
    float x = min.x;
    if (column == 1) x = (min.x + max.x - line.width) * 0.5f;
    if (column == 2) x = max.x - line.width;
    // Whole-pixel positions keep the glyphs sharp; an empty line draws nothing but still moves y
    // down.
    if (line.end > line.begin) list_.AddText(font, size, ImVec2(std::round(x), std::round(y)), c, line.begin, line.end);
    y += size;
  }
}

}  // namespace app
