/*
 * Plays one animation graph. Each update advances the current state's normalised time, reports the
 * clip events passed, moves a running cross-fade on and then takes at most one transition.
 * Transitions read the parameters as plain floats, and a taken one goes through enter, as play and
 * the constructor do, so state, time and fade are reset together. sample builds the pose from
 * those fields without changing them.
 */
#include "engine/anim/animator_state_machine.h"

#include <cmath>

namespace engine {

AnimatorStateMachine::AnimatorStateMachine(std::shared_ptr<const AnimGraph> controller,
                                           const Skeleton& skeleton)
    : controller_(std::move(controller)), skeleton_(&skeleton) {
  for (const AnimationClip& clip : controller_->clips) bindings_.push_back(bind_clip(clip, skeleton));
  // values_ runs parallel to the parameters. A trigger starts clear whatever default the graph
  // gives it.
  for (const AnimatorParameter& p : controller_->parameters)
    values_.push_back(p.type == AnimatorParameterType::Trigger ? 0.0f : p.default_value);
  from_pose_ = skeleton.rest_pose();
  enter(controller_->default_state, 0.0, 0.0f);
}

int AnimatorStateMachine::parameter(std::string_view name, AnimatorParameterType type) const {
  const int i = controller_->find_parameter(name);
  if (i < 0 || controller_->parameters[static_cast<std::size_t>(i)].type != type) return -1;
  return i;
}

bool AnimatorStateMachine::fire(std::string_view name) {
  const int i = parameter(name, AnimatorParameterType::Trigger);
  if (i < 0) return false;
  // Stays set until a transition that tests it is taken or clear is called, so firing twice before
  // then counts once.
  values_[static_cast<std::size_t>(i)] = 1.0f;
  return true;
}

bool AnimatorStateMachine::clear(std::string_view name) {
  const int i = parameter(name, AnimatorParameterType::Trigger);
  if (i < 0) return false;
  values_[static_cast<std::size_t>(i)] = 0.0f;
  return true;
}

bool AnimatorStateMachine::set_float(std::string_view name, float value) {
  const int i = parameter(name, AnimatorParameterType::Float);
  if (i < 0) return false;
  values_[static_cast<std::size_t>(i)] = value;
  return true;
}

bool AnimatorStateMachine::set_bool(std::string_view name, bool value) {
  const int i = parameter(name, AnimatorParameterType::Bool);
  if (i < 0) return false;
  values_[static_cast<std::size_t>(i)] = value ? 1.0f : 0.0f;
  return true;
}

std::optional<float> AnimatorStateMachine::get_float(std::string_view name) const {
  const int i = parameter(name, AnimatorParameterType::Float);
  if (i < 0) return std::nullopt;
  return values_[static_cast<std::size_t>(i)];
}

std::optional<bool> AnimatorStateMachine::get_bool(std::string_view name) const {
  const int i = parameter(name, AnimatorParameterType::Bool);
  if (i < 0) return std::nullopt;
  return values_[static_cast<std::size_t>(i)] != 0.0f;
}

bool AnimatorStateMachine::trigger_pending(std::string_view name) const {
  const int i = parameter(name, AnimatorParameterType::Trigger);
  return i >= 0 && values_[static_cast<std::size_t>(i)] != 0.0f;
}

bool AnimatorStateMachine::play(std::string_view state, double normalized_time) {
  const int s = controller_->find_state(state);
  if (s < 0) return false;
  enter(s, normalized_time, 0.0f);
  return true;
}

const std::string& AnimatorStateMachine::current_state() const {
  return controller_->states[static_cast<std::size_t>(state_)].name;
}

void AnimatorStateMachine::enter(int state, double normalized_time, float fade_seconds) {
  // sample has to run before the fields below change, because it reads the old state, time and
  // fade. It fills a local pose since it also reads from_pose_ while blending.
  if (fade_seconds > 0.0f) {  // freeze where we are, so a fade (even one cut short) never jumps
    Pose now;
    sample(now);
    from_pose_ = std::move(now);
  }
  state_ = state;
  time_ = normalized_time;
  fresh_ = true;
  fade_elapsed_ = 0.0;
  fade_duration_ = fade_seconds;
}

// All conditions must hold, so an empty list passes. Greater and Less are strict: a value equal to
// the threshold fails both, and so does NaN.
bool AnimatorStateMachine::conditions_hold(const AnimatorTransition& t) const {
  for (const TransitionCondition& c : t.conditions) {
    const float v = values_[static_cast<std::size_t>(c.parameter)];
    switch (c.kind) {
      case ConditionKind::IsSet:
        if (v == 0.0f) return false;
        break;
      case ConditionKind::IsClear:
        if (v != 0.0f) return false;
        break;
      case ConditionKind::Greater:
        if (!(v > c.threshold)) return false;
        break;
      case ConditionKind::Less:
        if (!(v < c.threshold)) return false;
        break;
    }
  }
  return true;
}

void AnimatorStateMachine::update(double dt, std::vector<std::string>& fired) {
  const AnimatorStateDef& state = controller_->states[static_cast<std::size_t>(state_)];
  const AnimationClip& clip = controller_->clips[static_cast<std::size_t>(state.clip)];

  // Events in (before, after]; a state just entered also fires its events at exactly its start time.
  const double before = time_;
  // Time is counted in clip lengths: dt 0.1 at speed 2 on a 0.5 s clip adds 0.4.
  const double after = time_ + dt * state.speed / clip.duration;
  const bool include_start = fresh_;
  fresh_ = false;
  time_ = after;
  if (after > before || include_start) {
    if (clip.loop) {
      // Each event recurs in every cycle. Going from 0.9 to 2.1 visits cycles 0, 1 and 2, so an
      // event at 0.95 fires at 0.95 and 1.95, and one at 0.05 fires at 1.05 and 2.05.
      for (double cycle = std::floor(before); cycle <= std::floor(after); cycle += 1.0)
        for (const AnimationEvent& e : clip.events) {
          const double at = cycle + e.time;
          if ((at > before || (include_start && at == before)) && at <= after) fired.push_back(e.operation);
        }
    } else {
      for (const AnimationEvent& e : clip.events)
        if ((e.time > before || (include_start && e.time == before)) && e.time <= after) fired.push_back(e.operation);
    }
  }
  // Fades run in seconds, unaffected by the state's speed.
  if (fade_duration_ > 0.0) fade_elapsed_ += dt;

  // List order is priority: the first transition that passes every test wins.
  for (const AnimatorTransition& t : controller_->transitions) {
    if (t.from >= 0 && t.from != state_) continue;
    // Without this, an any-state transition whose conditions stay true would restart its own
    // target on every update.
    if (t.from < 0 && t.to == state_ && !t.can_transition_to_self) continue;
    // time_ keeps growing over loops, so an exit time of 2.5 means halfway through the third pass
    // and, once reached, stays reached while playing forward.
    if (t.exit_time && time_ < *t.exit_time) continue;
    if (!conditions_hold(t)) continue;
    // Triggers tested only by transitions that were not taken stay pending.
    for (const TransitionCondition& c : t.conditions)
      if (controller_->parameters[static_cast<std::size_t>(c.parameter)].type == AnimatorParameterType::Trigger)
        values_[static_cast<std::size_t>(c.parameter)] = 0.0f;  // a trigger is used up by the transition it fires
    enter(t.to, 0.0, t.duration);
    return;
  }
}

void AnimatorStateMachine::sample(Pose& pose) const {
  const AnimatorStateDef& state = controller_->states[static_cast<std::size_t>(state_)];
  const AnimationClip& clip = controller_->clips[static_cast<std::size_t>(state.clip)];
  pose.rotations.resize(skeleton_->size());
  sample_clip(clip, bindings_[static_cast<std::size_t>(state.clip)], *skeleton_, time_, pose);
  if (!in_transition()) return;
  // in_transition guarantees a non-zero divisor. With 0.05 s of a 0.25 s fade gone, w is 0.2, so
  // the frozen pose still has 80% of the blend.
  const float w = static_cast<float>(fade_elapsed_ / fade_duration_);
  for (std::size_t i = 0; i < pose.rotations.size(); ++i)
    pose.rotations[i] = glm::slerp(from_pose_.rotations[i], pose.rotations[i], w);
  pose.root_offset = glm::mix(from_pose_.root_offset, pose.root_offset, w);
}

}  // namespace engine
