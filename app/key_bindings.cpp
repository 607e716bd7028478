/*
 * Reads key bindings from JSON and turns key edges into pointer presses and releases on interface
 * controls. Parsing stops at the first bad entry, so a KeyBindings comes out only when the whole
 * document was accepted. Each frame, apply() asks reachable_control() which target takes a pressed
 * key and keeps that control in the binding's `holding`; the key's release then goes to this same
 * control, even if another target has become reachable meanwhile. focus_lost() does a whole press
 * and release in one call and leaves `holding` alone. Pointer events may run code that removes or
 * hides a control, hence the Ref checks around them.
 */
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

// The first bad entry ends the read, and its index goes into the pointer: a number as third target
// of the first binding is reported at "/press/0/targets/2". An empty array is accepted and gives a
// key that presses nothing.
engine::Result<std::vector<std::string>> read_paths(const json& j, const std::string& file,
                                                    const std::string& where) {
  if (!j.is_array()) return engine::Error{file, where, "expected an array of object paths"};
  std::vector<std::string> out;
  for (std::size_t i = 0; i < j.size(); ++i) {
    if (!j[i].is_string() || j[i].get<std::string>().empty())
      return engine::Error{file, where + "/" + std::to_string(i),
                           "expected an object path such as \"Canvas/PauseBtn\""};
    out.push_back(j[i].get<std::string>());
  }
  return out;
}

// Only an active, enabled Button or Toggle that is not interactive refuses the click. An object
// with neither passes here; the hit test in reachable_control() still has to lead to it.
bool can_click(const engine::SceneObject& object) {
  const auto* button = object.find_component<engine::Button>();
  const auto* toggle = object.find_component<engine::Toggle>();
  if (button && button->active_and_enabled() && !button->interactive) return false;
  if (toggle && toggle->active_and_enabled() && !toggle->interactive) return false;
  return true;
}

void release(engine::SceneObject& object) {
  // Taken before the pointer event, because its handlers may destroy the object; `object` may be
  // touched again only once the ref has been checked. A control hidden by the event gets no click.
  engine::Ref<engine::SceneObject> ref(&object);
  engine::send_pointer_up(object);
  if (!ref || !object.active_in_tree()) return;
  if (auto* b = object.find_component<engine::Button>()) b->press();
  if (auto* t = object.find_component<engine::Toggle>()) t->press();
}

// A focus target is an object path to press, or an operation to call: {"target", "component", "operation"}.
engine::Result<std::vector<KeyBindings::FocusTarget>> read_focus_targets(const json& j,
                                                                         const std::string& file,
                                                                         const std::string& where) {
  if (!j.is_array())
    return engine::Error{file, where,
                         "expected an array of object paths or {\"target\", \"component\", \"operation\"}"};
  std::vector<KeyBindings::FocusTarget> out;
  for (std::size_t i = 0; i < j.size(); ++i) {
    const std::string at = where + "/" + std::to_string(i);
    KeyBindings::FocusTarget target;
    if (j[i].is_object()) {
      for (const char* field : {"target", "component", "operation"}) {
        if (!j[i].contains(field) || !j[i][field].is_string() || j[i][field].get<std::string>().empty()) {
          return engine::Error{file, at + "/" + field, "expected a name"};
        }
      }
      // The loop above found all three fields, so any other size means an extra one.
      if (j[i].size() != 3)
        return engine::Error{file, at, "expected only \"target\", \"component\" and \"operation\""};
      target.path = j[i]["target"].get<std::string>();
      target.component = j[i]["component"].get<std::string>();
      target.operation = j[i]["operation"].get<std::string>();
    } else if (j[i].is_string() && !j[i].get<std::string>().empty()) {
      // `operation` stays empty here, which is how focus_lost() tells a press from a call.
      target.path = j[i].get<std::string>();
    } else {
      return engine::Error{file, at,
                           "expected an object path such as \"Canvas/PauseBtn\" or an operation call"};
    }
    out.push_back(std::move(target));
  }
  return out;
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
    // No break: an object may have several draw items and the last match is the topmost. An object
    // without any stays at -1.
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
    // The hit may be another object than the control, such as a label on it, so the object that
    // receives its pointer events is compared. A control covered at its centre fails here.
    if (!hit || engine::pointer_receiver(*hit) != object) continue;
    // `!best` lets the first reachable control in even at -1. After that only a higher position
    // wins: with hits drawn at 4 and then 9 the second path is taken, with 9 and then 4 the first
    // one stays.
    if (const std::ptrdiff_t at = drawn_at(hit); !best || at > best_at) {
      best = object;
      best_at = at;
    }
  }
  return best;
}

engine::Result<KeyBindings> KeyBindings::load(const std::string& path) {
  std::ifstream in(path);
  if (!in) return engine::Error{path, "", "cannot read the key bindings"};
  // With exceptions turned off, a syntax error gives a discarded value, tested below, instead of a
  // throw.
  json doc = json::parse(in, nullptr, false);
  if (doc.is_discarded()) return engine::Error{path, "", "not valid JSON"};
  return parse(doc, path);
}

engine::Result<KeyBindings> KeyBindings::parse(const json& doc, const std::string& source) {
  if (!doc.is_object())
    return engine::Error{source, "", "expected an object with \"press\" and \"focus_lost\""};
  KeyBindings out;
  for (auto& [name, value] : doc.items()) {
    if (name == "press") {
      if (!value.is_array())
        return engine::Error{source, "/press", "expected an array of {\"key\", \"targets\"}"};
      for (std::size_t i = 0; i < value.size(); ++i) {
        const std::string at = "/press/" + std::to_string(i);
        const json& b = value[i];
        if (!b.is_object() || !b.contains("key") || !b.contains("targets") || b.size() != 2)
          return engine::Error{source, at, "expected {\"key\": NAME, \"targets\": [paths]}"};
        const auto key =
            b["key"].is_string() ? engine::key_from_name(b["key"].get<std::string>()) : std::nullopt;
        if (!key)
          return engine::Error{
              source, at + "/key",
              "not a key name (Up, Down, Left, Right, a letter, a digit, Space, Escape, Enter, Tab, "
              "F1, F2, F3, Shift, Ctrl)"};
        // One binding per key, so a key never has two `holding` controls; several controls for a
        // key belong in one target list.
        for (const Binding& earlier : out.bindings_)
          if (earlier.key == *key)
            return engine::Error{source, at + "/key", b["key"].get<std::string>() + " is bound twice"};
        auto targets = read_paths(b["targets"], source, at + "/targets");
        if (!targets) return targets.errors();
        out.bindings_.push_back(Binding{*key, std::move(*targets), {}});
      }
    } else if (name == "focus_lost") {
      auto targets = read_focus_targets(value, source, "/focus_lost");
      if (!targets) return targets.errors();
      out.focus_targets_ = std::move(*targets);
    } else {
      return engine::Error{source, "/" + name, "unknown key (press, focus_lost)"};
    }
  }
  return out;
}

void KeyBindings::apply(engine::World& world) {
  const engine::Input& input = world.input();
  for (Binding& b : bindings_) {
    // The second condition catches a key that is up while its control is still held. If one frame
    // brings both edges of a quick tap, this block finds nothing to release, the press below takes
    // the control, and the next frame releases it here.
    if (input.key_released(b.key) || (!input.key(b.key) && b.holding)) {
      if (engine::SceneObject* held = b.holding.get()) {
        // Cleared before the release runs its handlers, so held() no longer lists the control and
        // the press below may take a new one.
        b.holding.reset();
        // A control hidden while its key was down is dropped without a pointer up or a click.
        if (held->active_in_tree()) release(*held);
      }
    }
    // Decided only when the key goes down: if no target is reachable then, holding the key on does
    // not press one that appears later.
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
      // A missing or inactive target passes the turn to the next entry. Once a component is found
      // the entry counts as taken, whatever the operation returns.
      if (!component) continue;
      engine::invoke_operation(*component, target.operation);
      return true;
    }
    // A single path is asked for at a time, so list order decides here, not the draw order that
    // settles a key with several targets.
    engine::SceneObject* control = reachable_control(world, {target.path});
    if (!control) continue;
    // The pointer down may already destroy or hide the control, and release() needs a live object.
    engine::Ref<engine::SceneObject> ref(control);
    engine::send_pointer_down(*control);
    if (ref && control->active_in_tree()) release(*control);
    return true;
  }
  return false;
}

// The pointers are not owned and hold only while the controls exist, so ask again each frame.
std::vector<const engine::SceneObject*> KeyBindings::held() const {
  std::vector<const engine::SceneObject*> out;
  for (const Binding& b : bindings_)
    if (const engine::SceneObject* o = b.holding.get()) out.push_back(o);
  return out;
}

}  // namespace app
