#pragma once
// Inverse kinematics over a Pose, in the skeleton's model space: a two-bone analytic solve that puts an end
// joint (a hand) on a goal, and a look-at that turns one joint (the head) toward a point. Both blend with
// weights 0..1, and a weight of 0 leaves the pose exactly as it was.
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "engine/anim/skeleton.h"

namespace engine {

struct IkGoal {
  glm::vec3 position{0.0f};
  glm::quat rotation{1.0f, 0.0f, 0.0f, 0.0f};  // model-space rotation the end joint should take
  float position_weight = 0.0f;                // 0..1
  float rotation_weight = 0.0f;                // 0..1
};

struct IkChain {
  int upper = -1;  // e.g. upper arm (rotated)
  int lower = -1;  // e.g. lower arm (rotated)
  int end = -1;    // e.g. hand (placed; rotated by the rotation goal)
};

// Moves the chain so `end` reaches the goal position (blended by position_weight). A goal beyond reach
// straightens the chain toward it; one too close folds it as far as the bone lengths allow. The bend keeps
// the side the current pose bends to, or `pole` (a model-space direction) when the chain is straight.
void solve_two_bone_ik(const Skeleton& skeleton, Pose& pose, const IkChain& chain, const IkGoal& goal,
                       glm::vec3 pole);

struct LookAtGoal {
  glm::vec3 position{0.0f};
  float weight = 0.0f;             // 0..1
  float max_angle_degrees = 80.0f;  // how far the joint may turn from where the animation points it
};

// Turns `joint` so its `forward` axis (in the joint's own frame) points toward the goal, by `weight`.
void solve_look_at(const Skeleton& skeleton, Pose& pose, int joint, const LookAtGoal& goal,
                   glm::vec3 forward = {0.0f, 0.0f, 1.0f});

// The shortest rotation taking unit vector `from` onto unit vector `to` (any axis for opposite vectors).
glm::quat rotation_between(glm::vec3 from, glm::vec3 to);

}  // namespace engine
