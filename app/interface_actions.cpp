#include "app/interface_actions.h"

#include "engine/scene/world.h"
#include "engine/ui/button.h"
#include "engine/ui/slider.h"
#include "engine/ui/text.h"
#include "engine/ui/ui_image.h"
#include "engine/ui/ui_query.h"

namespace app {

bool press_button_by_path(engine::World& world, const std::string& path) { return engine::press_by_path(world, path); }

nlohmann::json interface_report(const engine::World& world) {
  nlohmann::json items = nlohmann::json::array();
  for (const engine::UiDrawItem& item : engine::ui_draw_list(world)) {
    nlohmann::json e;
    e["path"] = item.object->path();
    e["kind"] = item.text ? "text" : "image";
    if (item.text) e["text"] = item.text->text();
    if (item.image) e["fill"] = item.image->fill();
    if (auto* slider = item.object->find_component<engine::Slider>()) e["value"] = slider->value();
    if (auto* button = item.object->find_component<engine::Button>()) e["interactive"] = button->interactive;
    items.push_back(std::move(e));
  }
  return items;
}

}  // namespace app
