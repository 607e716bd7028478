#pragma once
// Animator: runs an AnimGraph on the object's figure. On creation it binds the descendant objects
// named after the graph's joints (and the humanoid joints, for IK); each frame, after on_frame and the
// timed sequences, it advances the state machine by game time x `speed`, poses the joints (local
// rotations; parentless joints also move by the clip's root offset), runs the IK passes and the IK solve,
// and calls the operations of the animation events passed on the object's components.
//
// IK goals are in world space and stay set until changed. Joints must be unscaled and hang from one base
// object (the parent of the root joint); visuals can be scaled children of the joints.
#include <functional>
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "engine/anim/animator_state_machine.h"
#include "engine/anim/ik_solver.h"
#include "engine/anim/skeleton.h"
#include "engine/scene/component.h"

namespace engine {

enum class IkHand { Left, Right };

// How the animators of a World work, set as its service (World::set_service) before its scenes load. A run
// that shows no figure (headless) leaves the joints alone: state machines, transitions and events still run
// every step with their exact timing, but no clip is sampled, no IK pass runs and no joint is written, since
// nothing but drawing reads a joint.
struct AnimatorOptions {
  bool pose_joints = true;
  // Figures the drawn view leaves out skip their joints until it shows them again (pose_figures_in_sight);
  // false poses every figure on every step, seen or not.
  bool pose_only_in_sight = true;
};

// Whether the frame about to be drawn shows any of a sphere: world-space centre, radius [m].
using FigureSight = std::function<bool(glm::vec3 centre, float radius)>;

// Once a frame, after the World's tick and before the frame is drawn, with what the drawn view shows. Each
// active figure keeps the answer: until the next call, a figure out of sight skips its joints (its state
// machine, transitions and animation events still run every step). A figure in sight that skipped them is
// posed here, from the state it is in now, so a figure coming into view never shows a stale pose. Does
// nothing when the World's AnimatorOptions pose no joints or pose every figure.
void pose_figures_in_sight(World& world, const FigureSight& sees);

class Animator : public Component {
  MALLCART_COMPONENT(Animator)

 public:
  std::string graph;       // animation graph file below the asset root, e.g. "anim/civilian.json"
  float speed = 1.0f;      // playback rate multiplier [Limit: >= 0]

  // False when the graph failed to load (the reason is in the world log); then everything is inert.
  bool loaded() const { return machine_ != nullptr; }

  // Parameters and states. Names the graph lacks are logged once each and ignored.
  void fire(const std::string& name);
  void clear(const std::string& name);
  void set_float(std::string_view name, float value);
  // The same by the parameter's index, for a value fed every frame: -1 when not loaded or the graph has no
  // float of that name (set_float by name then logs the misuse).
  int float_index(std::string_view name) const { return machine_ ? machine_->float_index(name) : -1; }
  void set_float(int index, float value) {
    if (machine_ && index >= 0) machine_->set_float_at(index, value);
  }
  float get_float(std::string_view name);  // 0 when unknown
  void set_bool(std::string_view name, bool value);
  bool get_bool(std::string_view name);  // false when unknown
  void play(const std::string& state);   // at once, without a cross-fade
  std::string current_state() const;     // empty when not loaded
  bool is_in_state(std::string_view state) const { return loaded() && machine_->current_state() == state; }
  const AnimatorStateMachine* state_machine() const { return machine_.get(); }

  // IK goals (world space, weights 0..1).
  void set_hand_target(IkHand hand, glm::vec3 position);
  void set_hand_rotation(IkHand hand, glm::quat rotation);
  void set_hand_target_weight(IkHand hand, float weight);
  void set_hand_rotation_weight(IkHand hand, float weight);
  float hand_target_weight(IkHand hand) const { return goal(hand).position_weight; }
  float hand_rotation_weight(IkHand hand) const { return goal(hand).rotation_weight; }
  void set_gaze_target(glm::vec3 position);
  void set_gaze_weight(float weight);
  float gaze_weight() const { return look_at_.weight; }

  // `pass` runs during every IK pass while `owner` is alive, active and enabled: the place to set goals
  // that follow moving targets. One pass per owner; adding again replaces it.
  void add_pose_pass(Component& owner, std::function<void(Animator&)> pass);
  void remove_pose_pass(const Component& owner);

  // The bound joint object of that name, or nullptr.
  SceneObject* joint(std::string_view name) const;
  const Skeleton& skeleton() const { return skeleton_; }

  // Steps between pose writes (1: every step). Above 1 the state machine still advances every step, so
  // states, transitions and events keep their exact timing; only sampling the clips, the IK passes and the
  // joint writes thin out, which suits a figure too far away for its limbs to be watched. Figures with the
  // same interval write on different steps. Going back to 1 writes on the next step. [Limit: >= 1]
  void set_pose_interval(int steps);
  int pose_interval() const { return pose_interval_; }

  // Whether the last drawn view showed the figure; true until a view is judged (pose_figures_in_sight).
  bool in_sight() const { return in_sight_; }
  // The radius [m] around the object's origin that holds the whole figure, in any of its poses.
  float sight_radius() const { return sight_radius_; }
  // The drawn view shows the figure or not. Shown after skipping its joints, it is posed at once.
  void set_in_sight(bool seen);

  // One animation step of `dt` game seconds (on_after_frame calls it with the frame's delta).
  void evaluate(double dt);

  void on_create() override;
  void on_after_frame() override;

 private:
  struct IkPass {
    Ref<Component> owner;
    std::function<void(Animator&)> run;
  };
  const IkGoal& goal(IkHand hand) const { return hand == IkHand::Left ? left_goal_ : right_goal_; }
  IkGoal& goal(IkHand hand) { return hand == IkHand::Left ? left_goal_ : right_goal_; }
  void bind_joints();
  void write_pose();
  void apply_ik();
  void fire_event(const std::string& operation);
  void warn_once(const std::string& key, const std::string& line);
  void warn_missing(const char* kind, std::string_view name);

  std::shared_ptr<const AnimGraph> graph_data_;
  std::unique_ptr<AnimatorStateMachine> machine_;
  Skeleton skeleton_;
  std::vector<Ref<SceneObject>> joints_;  // per skeleton joint
  Ref<SceneObject> base_;                 // parent of the root joint: the space IK works in
  Pose pose_;
  IkGoal left_goal_;
  IkGoal right_goal_;
  LookAtGoal look_at_;
  std::vector<IkPass> ik_passes_;
  std::set<std::string> warned_;
  std::vector<std::string> fired_;
  int pose_interval_ = 1;
  bool pose_joints_ = true;  // from the World's AnimatorOptions
  int steps_to_pose_ = 0;  // steps left before the next pose write
  bool in_sight_ = true;
  bool pose_stale_ = false;  // a pose write was skipped out of sight since the joints were last written
  float sight_radius_ = 0.0f;
};

}  // namespace engine
