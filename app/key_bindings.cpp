#include "app/key_bindings.h"

#include <fstream>

#include "engine/behaviour/registry.h"
#include "engine/scene/world.h"
#include "engine/ui/button.h"
#include "engine/ui/toggle.h"
#include "engine/ui/ui_query.h"

namespace app {
namespace {

using nlohmann::json;

bool read_paths(const json& j, const std::string& where, std::vector<std::string>& out, std::string& error) {
  if (!j.is_array()) {
    error = where + ": expected an array of object paths";
    return false;
  }
  for (std::size_t i = 0; i < j.size(); ++i) {
    if (!j[i].is_string() || j[i].get<std::string>().empty()) {
      error = where + "/" + std::to_string(i) + ": expected an object path such as \"Canvas/PauseBtn\"";
      return false;
    }
    out.push_back(j[i].get<std::string>());
  }
  return true;
}

bool can_click(const engine::SceneObject& object) {
  const auto* button = object.find_component<engine::Button>();
  const auto* toggle = object.find_component<engine::Toggle>();
  if (button && button->active_and_enabled() && !button->interactive) return false;
  if (toggle && toggle->active_and_enabled() && !toggle->interactive) return false;
  return true;
}

void release(engine::SceneObject& object) {
  engine::Ref<engine::SceneObject> ref(&object);
  engine::send_pointer_up(object);
  if (!ref || !object.active_in_tree()) return;
  if (auto* b = object.find_component<engine::Button>()) b->press();
  if (auto* t = object.find_component<engine::Toggle>()) t->press();
}

// A focus target is an object path to press, or an operation to call: {"target", "component", "operation"}.
bool read_focus_targets(const json& j, const std::string& where, std::vector<KeyBindings::FocusTarget>& out,
                        std::string& error) {
  if (!j.is_array()) {
    error = where + ": expected an array of object paths or {\"target\", \"component\", \"operation\"}";
    return false;
  }
  for (std::size_t i = 0; i < j.size(); ++i) {
    const std::string at = where + "/" + std::to_string(i);
    KeyBindings::FocusTarget target;
    if (j[i].is_object()) {
      for (const char* field : {"target", "component", "operation"}) {
        if (!j[i].contains(field) || !j[i][field].is_string() || j[i][field].get<std::string>().empty()) {
          error = at + "/" + field + ": expected a name";
          return false;
        }
      }
      if (j[i].size() != 3) {
        error = at + ": expected only \"target\", \"component\" and \"operation\"";
        return false;
      }
      target.path = j[i]["target"].get<std::string>();
      target.component = j[i]["component"].get<std::string>();
      target.operation = j[i]["operation"].get<std::string>();
    } else if (j[i].is_string() && !j[i].get<std::string>().empty()) {
      target.path = j[i].get<std::string>();
    } else {
      error = at + ": expected an object path such as \"Canvas/PauseBtn\" or an operation call";
      return false;
    }
    out.push_back(std::move(target));
  }
  return true;
}

// The component of type `type` (its registered name) on `object`, or nullptr.
engine::Component* component_named(engine::SceneObject& object, const std::string& type) {
  for (auto& c : object.components())
    if (c->alive() && c->active_and_enabled() && c->type_name() == type) return c.get();
  return nullptr;
}

}  // namespace

engine::SceneObject* reachable_control(const engine::World& world, const std::vector<std::string>& paths) {
  const std::vector<engine::UiDrawItem> items = engine::ui_draw_list(world);
  // Draw position of the topmost item of `hit`: a dialog opened over another one draws after it.
  auto drawn_at = [&](const engine::SceneObject* hit) {
    std::ptrdiff_t at = -1;
    for (std::size_t i = 0; i < items.size(); ++i)
      if (items[i].object == hit) at = static_cast<std::ptrdiff_t>(i);
    return at;
  };
  engine::SceneObject* best = nullptr;
  std::ptrdiff_t best_at = -1;
  for (const std::string& path : paths) {
    engine::SceneObject* object = world.find(path);
    if (!object || !object->active_in_tree() || !can_click(*object)) continue;
    const auto rect = engine::ui_rect_by_path(world, path);
    if (!rect) continue;
    engine::SceneObject* hit = engine::ui_hit_test(world, rect->center());
    if (!hit || engine::pointer_receiver(*hit) != object) continue;
    if (const std::ptrdiff_t at = drawn_at(hit); !best || at > best_at) {
      best = object;
      best_at = at;
    }
  }
  return best;
}

std::optional<KeyBindings> KeyBindings::load(const std::string& path, std::string& error) {
  std::ifstream in(path);
  if (!in) {
    error = path + ": cannot read the key bindings";
    return std::nullopt;
  }
  json doc = json::parse(in, nullptr, false);
  if (doc.is_discarded()) {
    error = path + ": not valid JSON";
    return std::nullopt;
  }
  return parse(doc, path, error);
}

std::optional<KeyBindings> KeyBindings::parse(const json& doc, const std::string& source,
                                              std::string& error) {
  if (!doc.is_object()) {
    error = source + ": expected an object with \"press\" and \"focus_lost\"";
    return std::nullopt;
  }
  KeyBindings out;
  for (auto& [name, value] : doc.items()) {
    if (name == "press") {
      if (!value.is_array()) {
        error = source + ": /press: expected an array of {\"key\", \"targets\"}";
        return std::nullopt;
      }
      for (std::size_t i = 0; i < value.size(); ++i) {
        const std::string at = source + ": /press/" + std::to_string(i);
        const json& b = value[i];
        if (!b.is_object() || !b.contains("key") || !b.contains("targets") || b.size() != 2) {
          error = at + ": expected {\"key\": NAME, \"targets\": [paths]}";
          return std::nullopt;
        }
        const auto key =
            b["key"].is_string() ? engine::key_from_name(b["key"].get<std::string>()) : std::nullopt;
        if (!key) {
          error = at + "/key: not a key name (Up, Down, Left, Right, a letter, a digit, Space, Escape, Enter, Tab, "
                       "F1, F2, F3, Shift, Ctrl)";
          return std::nullopt;
        }
        for (const Binding& earlier : out.bindings_)
          if (earlier.key == *key) {
            error = at + "/key: " + b["key"].get<std::string>() + " is bound twice";
            return std::nullopt;
          }
        Binding binding{*key, {}, {}};
        if (!read_paths(b["targets"], at + "/targets", binding.targets, error)) return std::nullopt;
        out.bindings_.push_back(std::move(binding));
      }
    } else if (name == "focus_lost") {
      if (!read_focus_targets(value, source + ": /focus_lost", out.focus_targets_, error))
        return std::nullopt;
    } else {
      error = source + ": /" + name + ": unknown key (press, focus_lost)";
      return std::nullopt;
    }
  }
  return out;
}

void KeyBindings::apply(engine::World& world) {
  const engine::Input& input = world.input();
  for (Binding& b : bindings_) {
    if (input.key_released(b.key) || (!input.key(b.key) && b.holding)) {
      if (engine::SceneObject* held = b.holding.get()) {
        b.holding.reset();
        if (held->active_in_tree()) release(*held);
      }
    }
    if (input.key_pressed(b.key) && !b.holding) {
      if (engine::SceneObject* control = reachable_control(world, b.targets)) {
        b.holding = engine::Ref<engine::SceneObject>(control);
        engine::send_pointer_down(*control);
      }
    }
  }
}

bool KeyBindings::focus_lost(engine::World& world) {
  for (const FocusTarget& target : focus_targets_) {
    if (!target.operation.empty()) {
      engine::SceneObject* object = world.find(target.path);
      engine::Component* component =
          object && object->active_in_tree() ? component_named(*object, target.component) : nullptr;
      if (!component) continue;
      engine::invoke_operation(*component, target.operation);
      return true;
    }
    engine::SceneObject* control = reachable_control(world, {target.path});
    if (!control) continue;
    engine::Ref<engine::SceneObject> ref(control);
    engine::send_pointer_down(*control);
    if (ref && control->active_in_tree()) release(*control);
    return true;
  }
  return false;
}

std::vector<const engine::SceneObject*> KeyBindings::held() const {
  std::vector<const engine::SceneObject*> out;
  for (const Binding& b : bindings_)
    if (const engine::SceneObject* o = b.holding.get()) out.push_back(o);
  return out;
}

}  // namespace app
