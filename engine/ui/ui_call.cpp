/*
 * Binds scene-file calls to component operations and runs them. Reading checks the JSON shape at
 * once and hands the target path to the FieldContext with a callback that checks the binding and
 * fills in the target. Running looks the component up again by type name, because the object may
 * have changed since then, and passes either the fixed argument or the event's value.
 */
#include "engine/ui/ui_call.h"

#include "engine/scene/component.h"
#include "engine/scene/world.h"

namespace engine {

namespace {

constexpr std::string_view kObjectPseudoComponent = "object";
constexpr std::string_view kSetActive = "set_active";

// Returns the first living component whose type name matches exactly; later ones of the same type
// are never reached.
Component* find_component(const SceneObject& object, std::string_view type) {
  for (auto& c : object.components())
    if (c->alive() && c->type_name() == type) return c.get();
  return nullptr;
}

// Empty when `object` can take the call, else why not.
std::string check_binding(const SceneObject& object, const std::string& component,
                          const std::string& operation) {
  if (component == kObjectPseudoComponent)
    return operation == kSetActive ? std::string()
                                   : "object has no operation \"" + operation + "\" (only set_active)";
  const Component* target = find_component(object, component);
  if (!target) return "object has no " + component + " component";
  const TypeInfo* info = target->type_info();
  // A component without type info is reported like one that lacks the operation.
  if (!info || !info->find_operation(operation))
    return component + " has no operation \"" + operation + "\"";
  return {};
}

std::string read_string(const nlohmann::json& j, const char* key, std::string& out) {
  if (!j.contains(key)) return std::string("missing \"") + key + "\"";
  if (!j[key].is_string() || j[key].get<std::string>().empty())
    return std::string("\"") + key + "\" must be a non-empty string";
  out = j[key].get<std::string>();
  return {};
}

}  // namespace

UiCall UiCall::to(Component& target, std::string operation, OpArg argument) {
  // Keeps the object and the type name, not the component itself, so the call goes to whichever
  // component find_component picks when it runs.
  return {Ref<SceneObject>(&target.object()), std::string(target.type_name()), std::move(operation),
          std::move(argument)};
}

std::string FieldCodec<UiCall>::read(const nlohmann::json& j, UiCall& out, FieldContext& ctx,
                                     const std::string& pointer) {
  if (!j.is_object())
    return std::string("expected a call {\"target\", \"component\", \"operation\", \"argument\"}, got ") +
           j.type_name();
  for (auto& [key, _] : j.items())
    if (key != "target" && key != "component" && key != "operation" && key != "argument" && key != "comment")
      return "unknown key \"" + key + "\" of a call";
  std::string path;
  for (auto [key, dest] : {std::pair{"target", &path}, {"component", &out.component}, {"operation", &out.operation}})
    if (std::string err = read_string(j, key, *dest); !err.empty()) return err;
  // Clears any earlier value, so a missing or null argument leaves the call open to the event's
  // value.
  out.argument = {};
  if (j.contains("argument")) {
    const nlohmann::json& a = j["argument"];
    if (a.is_boolean())
      out.argument = a.get<bool>();
    else if (a.is_number_integer())
      out.argument = a.get<int>();
    else if (a.is_number_float())
      out.argument = a.get<float>();
    else if (a.is_string())
      out.argument = a.get<std::string>();
    else if (!a.is_null())
      return std::string("\"argument\" must be a boolean, number, string or null, got ") + a.type_name();
  }
  // The callback writes through a reference to out, so the UiCall must stay at the same address
  // until it has run. The target is set only once the binding passes.
  ctx.defer(pointer + "/target", path, [&out](SceneObject* object) -> std::string {
    if (std::string err = check_binding(*object, out.component, out.operation); !err.empty()) return err;
    out.target = Ref<SceneObject>(object);
    return {};
  });
  return {};
}

void invoke_calls(World& world, const std::vector<UiCall>& calls, const OpArg& event_value) {
  // A copy: a call may rebind the list it came from.
  const std::vector<UiCall> run = calls;
  for (const UiCall& call : run) {
    // With no fixed argument, a toggle switched on passes true; a fixed false is passed whatever
    // the toggle's state.
    const OpArg& arg = std::holds_alternative<std::monostate>(call.argument) ? event_value : call.argument;
    // Read anew for each call, since an earlier one may have destroyed this target.
    SceneObject* object = call.target.get();
    if (!object) {
      world.log("interface call " + call.component + "." + call.operation + ": its target is gone");
      continue;
    }
    if (call.component == kObjectPseudoComponent && call.operation == kSetActive) {
      // No conversion is made: an argument written as 1 is held as an int and is refused here.
      const bool* active = std::get_if<bool>(&arg);
      if (!active) {
        world.log("interface call object.set_active on " + object->path() + ": needs a boolean argument");
        continue;
      }
      object->set_active(*active);
      continue;
    }
    Component* component = find_component(*object, call.component);
    if (!component) {
      world.log("interface call " + call.component + "." + call.operation + ": " + object->path() + " has no " +
                call.component);
      continue;
    }
    invoke_operation(*component, call.operation, arg);
  }
}

}  // namespace engine
