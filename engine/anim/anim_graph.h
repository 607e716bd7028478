#pragma once
// The data of an animation state machine, loaded from JSON (assets/anim/*.json):
//
// {
//   "parameters": {"Speed": {"type": "float", "default": 0}, "AnyStateToDeath": {"type": "trigger"}},
//   "clips": {
//     "Walk": {"duration": 1.0, "loop": true,
//              "rotations": {"LeftUpperLeg": [[0, 25, 0, 0], [0.5, -25, 0, 0]]},   // [t, x, y, z] degrees
//              "rootOffset": [[0, 0, 0, 0], [0.5, 0, 0.03, 0]],                   // [t, x, y, z] metres
//              "events": [{"time": 0.5, "operation": "Step"}]}
//   },
//   "states": [{"name": "Walk", "clip": "Walk", "speed": 1.0}],
//   "defaultState": "Walk",
//   "transitions": [
//     {"from": "*", "to": "Death", "conditions": [{"parameter": "AnyStateToDeath"}]},
//     {"from": "Idle", "to": "Walk", "conditions": [{"parameter": "Speed", "greater": 0.1}], "duration":
//     0.2},
//     {"from": "GetUp", "to": "Walk", "exitTime": 1.0}
//   ]
// }
//
// Times of keys, events and exitTime are normalised (0..1 of the clip). "from": "*" is any state; such a
// transition does not re-enter the state it leads to unless "canTransitionToSelf" is true. A condition is a
// trigger or bool parameter being set ({"parameter": p} or {"parameter": p, "equals": false} for bools), or a
// float being strictly "greater" or "less" than a value. "duration" is the cross-fade in seconds.
#include <memory>
#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/anim/animation_clip.h"
#include "engine/base/error.h"

namespace engine {

enum class AnimatorParameterType { Float, Bool, Trigger };

struct AnimatorParameter {
  std::string name;
  AnimatorParameterType type = AnimatorParameterType::Float;
  float default_value = 0.0f;  // bools and triggers: 0 or 1
};

enum class ConditionKind { IsSet, IsClear, Greater, Less };

struct TransitionCondition {
  int parameter = -1;
  ConditionKind kind = ConditionKind::IsSet;
  float threshold = 0.0f;
};

struct AnimatorTransition {
  int from = -1;  // -1: any state
  int to = 0;
  std::vector<TransitionCondition> conditions;  // all must hold
  std::optional<float> exit_time;               // normalised time the source state must have reached
  float duration = 0.1f;                        // cross-fade, seconds
  bool can_transition_to_self = false;          // any-state transitions only
};

struct AnimatorStateDef {
  std::string name;
  int clip = 0;
  float speed = 1.0f;  // playback rate multiplier
};

struct AnimGraph;
struct AnimGraph;
// A controller, or every error found in it, each naming the file and the JSON pointer.
using AnimGraphLoad = Result<std::shared_ptr<const AnimGraph>>;

struct AnimGraph {
  std::string source;  // file the graph came from, for messages
  std::vector<AnimatorParameter> parameters;
  std::vector<AnimationClip> clips;
  std::vector<AnimatorStateDef> states;
  std::vector<AnimatorTransition> transitions;  // in file order; any-state ones are tried first
  int default_state = 0;

  int find_state(std::string_view name) const;
  int find_parameter(std::string_view name) const;

  static AnimGraphLoad load_file(const std::string& path);
  static AnimGraphLoad from_json(const nlohmann::json& doc, const std::string& source);
};

}  // namespace engine
