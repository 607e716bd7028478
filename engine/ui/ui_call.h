#pragma once
// A call bound to an interface event (a button click, a slider change, a pointer press): an operation of a
// component on a target object, with an optional fixed argument. Scene files write it as
//
//   {"target": "Canvas/Dialogs/PauseDg", "component": "UIManager", "operation": "OnResume", "argument": 2}
//
// "component" is the registered type name of a component the target carries. The pseudo component
// "object" offers the object's own "set_active" (bool argument). The target and the operation are checked
// when the file is loaded; a broken binding is an error naming the file and the JSON pointer.
#include <string>
#include <vector>

#include "engine/base/ref.h"
#include "engine/behaviour/registry.h"

namespace engine {

class World;

struct UiCall {
  Ref<SceneObject> target;
  std::string component;
  std::string operation;
  // None: an event that carries a value (a slider's value, a toggle's state) passes that value instead.
  OpArg argument;

  // A call built in code, bound to `target`'s object and class.
  static UiCall to(Component& target, std::string operation, OpArg argument = {});
};

template <>
struct FieldCodec<UiCall> {
  static std::string read(const nlohmann::json& j, UiCall& out, FieldContext& ctx, const std::string& pointer);
};

// Runs the calls in order. A call whose target object has gone, or no longer carries the component, is
// logged and skipped; the others still run. `event_value` is passed to calls without a fixed argument.
void invoke_calls(World& world, const std::vector<UiCall>& calls, const OpArg& event_value = {});

}  // namespace engine
