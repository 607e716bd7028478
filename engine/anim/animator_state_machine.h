#pragma once
// The running state of one AnimGraph over one skeleton: parameter values, the current state and
// its time, a cross-fade in progress. Time is passed in; nothing here reads a clock.
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/anim/anim_graph.h"

namespace engine {

class AnimatorStateMachine {
 public:
  AnimatorStateMachine(std::shared_ptr<const AnimGraph> controller, const Skeleton& skeleton);

  // Parameters. Each returns false (and changes nothing) when the controller has no parameter of that name
  // and kind, so the caller can report the misuse.
  bool fire(std::string_view name);
  bool clear(std::string_view name);
  bool set_float(std::string_view name, float value);
  // A float parameter by its index (float_index), for a value set every frame; -1 when there is none.
  int float_index(std::string_view name) const { return parameter(name, AnimatorParameterType::Float); }
  void set_float_at(int index, float value) { values_[static_cast<std::size_t>(index)] = value; }
  bool set_bool(std::string_view name, bool value);
  std::optional<float> get_float(std::string_view name) const;
  std::optional<bool> get_bool(std::string_view name) const;
  bool trigger_pending(std::string_view name) const;

  // Jumps straight into a state at a normalised time, without a cross-fade. False for an unknown state.
  bool play(std::string_view state, double normalized_time = 0.0);

  // Advances by `dt` seconds (game time, already scaled by the caller's speed), appends the operations of
  // the events passed in that time to `fired`, then takes at most one transition.
  void update(double dt, std::vector<std::string>& fired);

  // The pose now: the current state's clip, blended over the frozen pose it left while a cross-fade runs.
  void sample(Pose& pose) const;

  const std::string& current_state() const;
  int current_state_index() const { return state_; }
  // Seconds-normalised progress in the current state: 0 on entry, 1 at the end of one clip length, and
  // beyond 1 for loops and for non-looping clips that hold their last pose.
  double normalized_time() const { return time_; }
  bool in_transition() const { return fade_duration_ > 0.0 && fade_elapsed_ < fade_duration_; }
  const AnimGraph& controller() const { return *controller_; }

 private:
  int parameter(std::string_view name, AnimatorParameterType type) const;
  bool conditions_hold(const AnimatorTransition& t) const;
  void enter(int state, double normalized_time, float fade_seconds);

  std::shared_ptr<const AnimGraph> controller_;
  const Skeleton* skeleton_;
  std::vector<ClipBinding> bindings_;  // per clip
  std::vector<float> values_;          // per parameter; bools and triggers 0/1
  int state_ = 0;
  double time_ = 0.0;
  bool fresh_ = true;  // entered and not yet advanced: events at time 0 are still due
  Pose from_pose_;     // what a cross-fade starts from
  double fade_elapsed_ = 0.0;
  double fade_duration_ = 0.0;
};

}  // namespace engine
