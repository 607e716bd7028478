/*
 * Reads key-to-control bindings from JSON and turns key changes into pointer presses and releases
 * on scene objects. Loading is strict: load hands the document to parse, which gives a complete
 * set or nothing but an error text. At run time apply and focus_lost both choose their control
 * through reachable_control and let go of it through release. Between frames a binding's holding
 * remembers the pressed control, so the release goes to that one even if another path has become
 * reachable since.
 */
#include "app/desktop/key_bindings.h"

#include <fstream>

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

// Only an active, enabled component that is not interactive refuses the click. An object with
// neither a Button nor a Toggle passes, so it can still take the plain pointer down and up.
bool can_click(const engine::SceneObject& object) {
  const auto* button = object.find_component<engine::Button>();
  const auto* toggle = object.find_component<engine::Toggle>();
  if (button && button->active_and_enabled() && !button->interactive) return false;
  if (toggle && toggle->active_and_enabled() && !toggle->interactive) return false;
  return true;
}

// Pointer up goes out before the click. Its handlers may remove or hide the object, so the
// reference and the active state are checked again before any component is pressed.
void release(engine::SceneObject& object) {
  engine::Ref<engine::SceneObject> ref(&object);
  engine::send_pointer_up(object);
  if (!ref || !object.active_in_tree()) return;
  if (auto* b = object.find_component<engine::Button>()) b->press();
  if (auto* t = object.find_component<engine::Toggle>()) t->press();
}

}  // namespace

engine::SceneObject* reachable_control(const engine::World& world, const std::vector<std::string>& paths) {
  for (const std::string& path : paths) {
    engine::SceneObject* object = world.find(path);
    if (!object || !object->active_in_tree() || !can_click(*object)) continue;
    const auto rect = engine::ui_rect_by_path(world, path);
    if (!rect) continue;
    // The topmost element at the centre may be a child of the control, so the hit is first
    // resolved to the object that receives its pointer events. A dialog covering the control
    // resolves to something else, and the next path is tried.
    engine::SceneObject* hit = engine::ui_hit_test(world, rect->center());
    if (hit && engine::pointer_receiver(*hit) == object) return object;
  }
  return nullptr;
}

std::optional<KeyBindings> KeyBindings::load(const std::string& path, std::string& error) {
  std::ifstream in(path);
  if (!in) {
    error = path + ": cannot read the key bindings";
    return std::nullopt;
  }
  // With exceptions turned off, a syntax error comes back as a discarded value instead of a throw.
  json doc = json::parse(in, nullptr, false);
  if (doc.is_discarded()) {
    error = path + ": not valid JSON";
    return std::nullopt;
  }
  return parse(doc, path, error);
}

// Both members are optional: an empty object gives bindings that do nothing. An unknown member is
// an error, so a misspelt name does not pass silently.
std::optional<KeyBindings> KeyBindings::parse(const json& doc, const std::string& source, std::string& error) {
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
        // The contains checks must come before the lookups below, because operator[] on a const
        // object requires the member to exist.
        if (!b.is_object() || !b.contains("key") || !b.contains("targets") || b.size() != 2) {
          error = at + ": expected {\"key\": NAME, \"targets\": [paths]}";
          return std::nullopt;
        }
        const auto key = b["key"].is_string() ? engine::key_from_name(b["key"].get<std::string>()) : std::nullopt;
        if (!key) {
          error = at + "/key: not a key name (Up, Down, Left, Right, W, A, S, D, Space, Escape, P, Enter, Tab, "
                       "F1, F2, F3, M, R)";
          return std::nullopt;
        }
        // A key has one binding and so one held control. If entries 0 and 2 both name P, the error
        // points at /press/2/key.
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
      if (!read_paths(value, source + ": /focus_lost", out.focus_targets_, error)) return std::nullopt;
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
    // The second test catches a key that is up with its control still held. A key pressed and
    // released within one frame holds nothing yet here, is pressed below, and is let go on the
    // next frame.
    if (input.key_released(b.key) || (!input.key(b.key) && b.holding)) {
      if (engine::SceneObject* held = b.holding.get()) {
        // Cleared before the release, so the key no longer counts as holding while click handlers
        // run. A control that has gone inactive is just forgotten, without a click.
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

// A whole tap in one call: nothing is stored in a binding, so no later key release is needed.
bool KeyBindings::focus_lost(engine::World& world) {
  engine::SceneObject* control = reachable_control(world, focus_targets_);
  if (!control) return false;
  engine::Ref<engine::SceneObject> ref(control);
  engine::send_pointer_down(*control);
  if (ref && control->active_in_tree()) release(*control);
  return true;
}

std::vector<const engine::SceneObject*> KeyBindings::held() const {
  std::vector<const engine::SceneObject*> out;
  for (const Binding& b : bindings_)
    if (const engine::SceneObject* o = b.holding.get()) out.push_back(o);
  return out;
}

}  // namespace app
