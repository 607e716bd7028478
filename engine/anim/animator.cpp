/*
 * Runs an animation state machine on a scene object and turns its state into joint rotations.
 * Creation loads the graph, binds descendant objects as a skeleton and then builds the machine;
 * until that succeeds the parameter and state calls do nothing. Each step advances the machine,
 * writes the pose if one is due and in sight, and then passes the fired events to the object's
 * components. A pose write goes from clip sample through pose passes and IK to the scene objects,
 * with `pose_` carrying the result between stages. The sight check can also trigger a write
 * between steps.
 */
#include "engine/anim/animator.h"

#include <algorithm>
#include <filesystem>
#include <map>

#include "engine/behaviour/registry.h"
#include "engine/scene/components_of.h"
#include "engine/scene/world.h"

namespace engine {
namespace {

// Controllers are shared by every Animator that uses the same file, while any of them is alive.
AnimGraphLoad load_shared(const std::string& path) {
  // Weak pointers let a graph be freed with its last user; the expired entry stays until a later
  // load of the same path overwrites it.
  static std::map<std::string, std::weak_ptr<const AnimGraph>> cache;
  if (auto it = cache.find(path); it != cache.end())
    if (auto alive = it->second.lock()) return std::shared_ptr<const AnimGraph>(std::move(alive));
  AnimGraphLoad load = AnimGraph::load_file(path);
  // A failed load is not stored, so the next request for the path reads the file again.
  if (load) cache[path] = *load;
  return load;
}

constexpr std::string_view kHumanoidJoints[] = {
    humanoid::kHips,          humanoid::kSpine,         humanoid::kHead,          humanoid::kLeftUpperArm,
    humanoid::kLeftLowerArm,  humanoid::kLeftHand,      humanoid::kRightUpperArm, humanoid::kRightLowerArm,
    humanoid::kRightHand,     humanoid::kLeftUpperLeg,  humanoid::kLeftLowerLeg,  humanoid::kRightUpperLeg,
    humanoid::kRightLowerLeg,
};

// [m] beyond the farthest joint at rest: limb meshes reach past their joints, and clips move the root (a
// fall lays the figure out along the floor).
constexpr float kSightMargin = 1.0f;

// Extracts the rotation of a matrix. The axes are normalised first because quat_cast expects a
// pure rotation, and scale in the columns would distort the result.
glm::quat rotation_of(const glm::mat4& m) {
  return glm::normalize(glm::quat_cast(glm::mat3(glm::normalize(glm::vec3(m[0])), glm::normalize(glm::vec3(m[1])),
                                                 glm::normalize(glm::vec3(m[2])))));
}

}  // namespace

void Animator::on_create() {
  const std::string path = (std::filesystem::path(world().settings().asset_root) / graph).string();
  graph_data_ = nullptr;
  if (graph.empty()) {
    world().log("Animator " + object().path() + ": no animation graph file set");
    return;
  }
  // Every early return up to here leaves `machine_` unset, which is what the other methods test
  // before doing work.
  AnimGraphLoad load = load_shared(path);
  if (!load) {
    for (const Error& e : load.errors()) world().log("Animator " + object().path() + ": " + e.text());
    return;
  }
  graph_data_ = std::move(*load);
  // Must come before the next steps: it fills `skeleton_`, which both the state machine and the
  // rest pose are built from.
  bind_joints();
  if (const auto* options = world().service<AnimatorOptions>()) pose_joints_ = options->pose_joints;
  machine_ = std::make_unique<AnimatorStateMachine>(graph_data_, skeleton_);
  pose_ = skeleton_.rest_pose();
}

void Animator::bind_joints() {
  // A set, because several clips usually track the same joint and may also name humanoid ones.
  std::set<std::string, std::less<>> wanted(std::begin(kHumanoidJoints), std::end(kHumanoidJoints));
  for (const AnimationClip& clip : graph_data_->clips)
    for (const JointTrack& track : clip.tracks) wanted.insert(track.joint);

  // Depth first, so a joint's parent is bound before it; the first object of a name wins.
  std::vector<SceneObject*> stack;
  // Children are pushed in reverse so that the stack pops them in their scene order, which decides
  // which of two equal names is met first.
  for (auto it = object().children().rbegin(); it != object().children().rend(); ++it) stack.push_back(it->get());
  std::vector<SceneObject*> bound;
  sight_radius_ = 0.0f;
  while (!stack.empty()) {
    SceneObject* o = stack.back();
    stack.pop_back();
    if (wanted.count(o->name()) && skeleton_.find(o->name()) < 0) {
      // Only the direct parent is looked up. A joint below an unbound object therefore gets parent
      // -1, even if a bound joint sits higher up, and counts as a root.
      auto parent = std::find(bound.begin(), bound.end(), o->parent());
      Joint j{o->name(), parent == bound.end() ? -1 : static_cast<int>(parent - bound.begin()), o->local_position(),
              o->local_rotation()};
      if (j.parent < 0) {
        if (!base_)
          base_ = Ref<SceneObject>(o->parent());
        else if (base_.get() != o->parent())
          world().log("Animator " + object().path() + ": joint " + o->path() +
                      " hangs from another base than the first root joint; IK ignores that difference");
      }
      // `skeleton_`, `bound` and `joints_` grow together, so one index means the same joint in all
      // three; parent indices and the pose write rely on it.
      skeleton_.add_joint(std::move(j));
      bound.push_back(o);
      joints_.emplace_back(o);
      sight_radius_ = std::max(sight_radius_, glm::distance(o->position(), object().position()));
    }
    for (auto it = o->children().rbegin(); it != o->children().rend(); ++it) stack.push_back(it->get());
  }
  // With the farthest joint 1.5 m from the object's origin at binding, the radius becomes 2.5 m.
  sight_radius_ += kSightMargin;
}

SceneObject* Animator::joint(std::string_view name) const {
  const int i = skeleton_.find(name);
  return i < 0 ? nullptr : joints_[static_cast<std::size_t>(i)].get();
}

void Animator::warn_once(const std::string& key, const std::string& line) {
  // The insert succeeds only for a new key, so a misuse repeated every frame logs a single line.
  if (warned_.insert(key).second) world().log(line);
}

void Animator::warn_missing(const char* kind, std::string_view name) {
  // The kind is part of the key: a name missing both as a float and as a bool is reported once for
  // each.
  warn_once(std::string(kind) + ":" + std::string(name),
            "Animator " + object().path() + ": no " + kind + " \"" + std::string(name) + "\" in " + graph);
}

void Animator::fire(const std::string& name) {
  if (machine_ && !machine_->fire(name)) warn_missing("trigger", name);
}

void Animator::clear(const std::string& name) {
  if (machine_ && !machine_->clear(name)) warn_missing("trigger", name);
}

void Animator::set_float(std::string_view name, float value) {
  if (machine_ && !machine_->set_float(name, value)) warn_missing("float", name);
}

float Animator::get_float(std::string_view name) {
  if (!machine_) return 0.0f;
  if (auto v = machine_->get_float(name)) return *v;
  warn_missing("float", name);
  return 0.0f;
}

void Animator::set_bool(std::string_view name, bool value) {
  if (machine_ && !machine_->set_bool(name, value)) warn_missing("bool", name);
}

bool Animator::get_bool(std::string_view name) {
  if (!machine_) return false;
  if (auto v = machine_->get_bool(name)) return *v;
  warn_missing("bool", name);
  return false;
}

void Animator::play(const std::string& state) {
  if (machine_ && !machine_->play(state)) warn_missing("state", state);
}

std::string Animator::current_state() const { return machine_ ? machine_->current_state() : std::string(); }

void Animator::set_hand_target(IkHand hand, glm::vec3 position) { goal(hand).position = position; }
void Animator::set_hand_rotation(IkHand hand, glm::quat rotation) { goal(hand).rotation = rotation; }
void Animator::set_hand_target_weight(IkHand hand, float w) {
  goal(hand).position_weight = std::clamp(w, 0.0f, 1.0f);
}
void Animator::set_hand_rotation_weight(IkHand hand, float w) {
  goal(hand).rotation_weight = std::clamp(w, 0.0f, 1.0f);
}
void Animator::set_gaze_target(glm::vec3 position) { look_at_.position = position; }
void Animator::set_gaze_weight(float w) { look_at_.weight = std::clamp(w, 0.0f, 1.0f); }

void Animator::add_pose_pass(Component& owner, std::function<void(Animator&)> pass) {
  // Replacing a pass also moves it to the end of the running order.
  remove_pose_pass(owner);
  ik_passes_.push_back({Ref<Component>(&owner), std::move(pass)});
}

void Animator::remove_pose_pass(const Component& owner) {
  // Passes whose owner no longer exists are swept out here as well.
  std::erase_if(ik_passes_, [&](const IkPass& p) { return !p.owner || p.owner.get() == &owner; });
}

void Animator::on_after_frame() { evaluate(world().clock().delta); }

void Animator::set_pose_interval(int steps) {
  steps = std::max(1, steps);
  // Callers may repeat the same interval every frame; without this return each call would restart
  // the countdown.
  if (steps == pose_interval_) return;
  if (steps == 1) {
    steps_to_pose_ = 0;
  } else {
    // Spread the writes of a crowd that turns far at once over the interval's steps.
    static unsigned spread = 0;
    // With an interval of 4, successive figures start at 0, 1, 2, 3, 0 and so on, so about a
    // quarter of them write on each step.
    steps_to_pose_ = static_cast<int>(spread++ % static_cast<unsigned>(steps));
  }
  pose_interval_ = steps;
}

void Animator::evaluate(double dt) {
  if (!machine_) return;
  fired_.clear();
  // A negative speed counts as 0, so the machine never runs backwards.
  machine_->update(dt * std::max(0.0f, speed), fired_);
  if (pose_joints_) {
    if (steps_to_pose_ > 0) {
      --steps_to_pose_;
    } else {
      // With an interval of 4 this sets 3; the next three steps count down to 0 and the fourth
      // writes again. The countdown runs on while the figure is out of sight.
      steps_to_pose_ = pose_interval_ - 1;
      if (in_sight_) {
        write_pose();
      } else {
        pose_stale_ = true;
      }
    }
  }
  // Moved to a local list because an operation may call back into this animator, and another
  // `evaluate` would clear `fired_` during the loop. Events follow the pose write, so receivers
  // find the joints already updated when one was due.
  const std::vector<std::string> fired = std::move(fired_);
  for (const std::string& op : fired) fire_event(op);
}

void Animator::set_in_sight(bool seen) {
  in_sight_ = seen;
  // Without a skipped write the joints are already as fresh as the interval allows, so nothing is
  // done.
  if (seen && pose_stale_ && machine_ && pose_joints_) {
    pose_stale_ = false;
    write_pose();
  }
}

void pose_figures_in_sight(World& world, const FigureSight& sees) {
  const auto* options = world.service<AnimatorOptions>();
  // A World without the service gets the defaults, under which sight is judged.
  if (options && (!options->pose_joints || !options->pose_only_in_sight)) return;
  for (Animator* a : components_of<Animator>(world))
    if (a->loaded() && a->active_and_enabled())
      a->set_in_sight(sees(a->object().position(), a->sight_radius()));
}

void Animator::write_pose() {
  // Sampling comes first because it overwrites the whole pose; IK applied earlier would be lost.
  machine_->sample(pose_);

  // Passes may add or remove passes; run over a copy.
  const std::vector<IkPass> passes = ik_passes_;
  for (const IkPass& p : passes)
    if (Component* owner = p.owner.get(); owner && owner->active_and_enabled()) p.run(*this);
  // Runs after the passes so that the goals they have just set take effect in this same write.
  apply_ik();

  const auto& joints = skeleton_.joints();
  for (std::size_t i = 0; i < joints.size(); ++i) {
    SceneObject* o = joints_[i].get();
    // A joint object can be destroyed after binding; its slot stays so that the other indices
    // remain valid.
    if (!o) continue;
    o->set_local_rotation(pose_.rotations[i]);
    if (joints[i].parent < 0) o->set_local_position(joints[i].rest_position + pose_.root_offset);
  }
}

void Animator::apply_ik() {
  const bool hands = left_goal_.position_weight > 0 || left_goal_.rotation_weight > 0 ||
                     right_goal_.position_weight > 0 || right_goal_.rotation_weight > 0;
  // With all weights at zero the sampled pose stands, and the matrix inverse is saved.
  if (!hands && look_at_.weight <= 0) return;
  const glm::mat4 base = base_ ? base_->world_matrix() : glm::mat4(1.0f);
  const glm::mat4 to_model = glm::inverse(base);
  const glm::quat base_rotation = rotation_of(base);
  // Works on a copy: the stored goals stay in world space and are converted anew on each write,
  // since the base may have moved meanwhile.
  auto model_goal = [&](const IkGoal& g) {
    IkGoal m = g;
    m.position = glm::vec3(to_model * glm::vec4(g.position, 1.0f));
    m.rotation = glm::inverse(base_rotation) * g.rotation;
    return m;
  };
  // Elbows bend back and down, in the figure's own frame (it faces +Z).
  const glm::vec3 pole = glm::normalize(glm::vec3(0.0f, -0.5f, -1.0f));
  namespace h = humanoid;
  const IkChain left{skeleton_.find(h::kLeftUpperArm), skeleton_.find(h::kLeftLowerArm), skeleton_.find(h::kLeftHand)};
  const IkChain right{skeleton_.find(h::kRightUpperArm), skeleton_.find(h::kRightLowerArm), skeleton_.find(h::kRightHand)};
  solve_two_bone_ik(skeleton_, pose_, left, model_goal(left_goal_), pole);
  solve_two_bone_ik(skeleton_, pose_, right, model_goal(right_goal_), pole);
  LookAtGoal look = look_at_;
  look.position = glm::vec3(to_model * glm::vec4(look_at_.position, 1.0f));
  solve_look_at(skeleton_, pose_, skeleton_.find(h::kHead), look);
}

void Animator::fire_event(const std::string& operation) {
  // Receivers may add or destroy components; call through a snapshot of handles.
  std::vector<Ref<Component>> receivers;
  // Collected before any call, so a component added by a receiver does not get this event.
  for (const auto& c : object().components())
    if (c->type_info() && c->type_info()->find_operation(operation)) receivers.emplace_back(c.get());
  if (receivers.empty()) {
    warn_once("event:" + operation, "Animator " + object().path() + ": no component takes the animation event \"" +
                                    operation + "\"");
    return;
  }
  // A handle whose component was destroyed by an earlier receiver yields null and is skipped.
  for (const Ref<Component>& r : receivers)
    if (Component* c = r.get()) invoke_operation(*c, operation);
}

}  // namespace engine
