#include "app/interface_actions.h"

#include "engine/scene/world.h"
#include "engine/ui/button.h"
#include "engine/ui/slider.h"
#include "engine/ui/text.h"
#include "engine/ui/ui_image.h"
#include "engine/ui/ui_query.h"
#include "app/text_measure.h"

#include <glm/common.hpp>
#include <glm/vec3.hpp>

#include <cmath>

namespace app {
namespace {

nlohmann::json rgb(glm::vec3 c) {
  auto r = [](float v) { return std::round(double(v) * 1000.0) / 1000.0; };
  return nlohmann::json::array({r(c.r), r(c.g), r(c.b)});
}

nlohmann::json box(const engine::UiBox& b) {
  auto r = [](float v) { return std::round(double(v) * 10.0) / 10.0; };
  return nlohmann::json::array({r(b.min.x), r(b.min.y), r(b.size.x), r(b.size.y)});
}

glm::vec3 over(glm::vec4 top, glm::vec3 below) { return glm::vec3(top) * top.a + below * (1.0f - top.a); }

// Whether an image paints all of its rectangle: a partly filled bar or disc does not.
bool solid(const engine::UiImage& image) {
  return image.type != engine::ImageDraw::filled || image.fill() >= 1.0f;
}

// What the player sees behind text `i`: the images drawn before it under its centre, laid over the view
// behind the interface. The view may be any colour, so of a white and a black one the one that leaves the
// text less readable is taken.
glm::vec3 backing_of(const std::vector<engine::UiDrawItem>& items, std::size_t i, glm::vec3 text_colour) {
  const glm::vec2 centre = items[i].rect.center();
  glm::vec3 worst(0.0f);
  double worst_ratio = 1e9;
  for (const glm::vec3 view : {glm::vec3(1.0f), glm::vec3(0.0f)}) {
    glm::vec3 c = view;
    for (std::size_t j = 0; j < i; ++j) {
      const engine::UiDrawItem& under = items[j];
      if (!under.image || !solid(*under.image) || !under.rect.contains(centre)) continue;
      if (under.clipped && !under.clip.contains(centre)) continue;
      c = over(under.color, c);
    }
    const double ratio = contrast_ratio(text_colour, c);
    if (ratio < worst_ratio) {
      worst_ratio = ratio;
      worst = c;
    }
  }
  return worst;
}

}  // namespace

double relative_luminance(glm::vec3 c) {
  auto linear = [](double v) { return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
  const glm::vec3 k = glm::clamp(c, 0.0f, 1.0f);
  return 0.2126 * linear(k.r) + 0.7152 * linear(k.g) + 0.0722 * linear(k.b);
}

double contrast_ratio(glm::vec3 a, glm::vec3 b) {
  const double la = relative_luminance(a), lb = relative_luminance(b);
  return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

bool press_button_by_path(engine::World& world, const std::string& path) { return engine::press_by_path(world, path); }

nlohmann::json interface_report(const engine::World& world) {
  nlohmann::json items = nlohmann::json::array();
  const std::vector<engine::UiDrawItem> drawn = engine::ui_draw_list(world);
  for (std::size_t i = 0; i < drawn.size(); ++i) {
    const engine::UiDrawItem& item = drawn[i];
    nlohmann::json e;
    e["path"] = item.object->path();
    e["kind"] = item.text ? "text" : "image";
    e["rect"] = box(item.rect);
    e["order"] = i;
    if (item.clipped) e["clip"] = box(item.clip);  // only the part inside shows (a scrolled panel)
    if (item.text) {
      e["text"] = item.text->text();
      // Text of partial opacity shows its backing through it; the colour is what reaches the eye.
      glm::vec3 backing = backing_of(drawn, i, glm::vec3(item.color));
      const glm::vec3 seen = over(item.color, backing);
      backing = backing_of(drawn, i, seen);
      e["color"] = rgb(seen);
      e["backing"] = rgb(backing);
      const float size = float(std::max(item.text->font_size, 1)) * item.scale.y;
      const TextExtent extent = TextMeasure::wrap(item.text->text(), size, item.text->bold, item.rect.size.x);
      e["overflow"] = !item.text->text().empty() && (extent.word_too_wide || extent.height > item.rect.size.y + 0.5f);
    }
    if (item.image) {
      e["fill"] = item.image->fill();
      e["color"] = rgb(glm::vec3(item.color));
      e["alpha"] = std::round(double(item.color.a) * 1000.0) / 1000.0;
    }
    if (auto* slider = item.object->find_component<engine::Slider>()) e["value"] = slider->value();
    if (auto* button = item.object->find_component<engine::Button>()) e["interactive"] = button->interactive;
    items.push_back(std::move(e));
  }
  return items;
}

}  // namespace app
