/*
 * Adjusts a pose so that a limb's end reaches a target or a joint faces a point. Both solvers
 * convert the local pose to model space, work out swings there with rotation_between, and convert
 * the results back through the inverse of the parent's rotation. The model-space copy is taken
 * once and not refreshed, so the two-bone solve tracks its new rotations in upper_rot and
 * lower_rot.
 */
#include "engine/anim/ik_solver.h"

#include <algorithm>
#include <cmath>
#include <glm/gtc/constants.hpp>

namespace engine {
namespace {

constexpr float kEpsilon = 1e-6f;

glm::quat parent_rotation(const Skeleton& skeleton, const ModelSpacePose& model, int joint) {
  const int parent = skeleton.joints()[static_cast<std::size_t>(joint)].parent;
  return parent < 0 ? glm::quat(1, 0, 0, 0) : model.rotations[static_cast<std::size_t>(parent)];
}

// A unit vector perpendicular to unit `u`.
glm::vec3 any_perpendicular(glm::vec3 u) {
  // Crossing with an axis close to u would give a vector too short to normalise well, so Y
  // replaces X once u lies mostly along X.
  const glm::vec3 axis = std::abs(u.x) < 0.9f ? glm::vec3(1, 0, 0) : glm::vec3(0, 1, 0);
  return glm::normalize(glm::cross(u, axis));
}

// The part of `v` perpendicular to unit `u`, normalised, or nullopt-like zero when `v` is (nearly) along u.
glm::vec3 perpendicular_part(glm::vec3 v, glm::vec3 u, float min_length) {
  const glm::vec3 p = v - glm::dot(v, u) * u;
  const float len = glm::length(p);
  return len > min_length ? p / len : glm::vec3(0.0f);
}

}  // namespace

glm::quat rotation_between(glm::vec3 from, glm::vec3 to) {
  const float d = glm::dot(from, to);
  // Both extremes are special: near-equal vectors need no turn, and opposite ones have a vanishing
  // cross product, so any perpendicular axis serves for the half turn.
  if (d >= 1.0f - kEpsilon) return glm::quat(1, 0, 0, 0);
  if (d <= -1.0f + kEpsilon) return glm::angleAxis(glm::pi<float>(), any_perpendicular(from));
  const glm::vec3 axis = glm::cross(from, to);
  // Half-angle form: q = (1 + d, axis) normalised.
  return glm::normalize(glm::quat(1.0f + d, axis.x, axis.y, axis.z));
}

// Upper must be the parent of lower, and lower the parent of end, since the local rotations are
// rebuilt from exactly those parents.
void solve_two_bone_ik(const Skeleton& skeleton, Pose& pose, const IkChain& chain, const IkGoal& goal,
                       glm::vec3 pole) {
  const float wp = std::clamp(goal.position_weight, 0.0f, 1.0f);
  const float wr = std::clamp(goal.rotation_weight, 0.0f, 1.0f);
  if (wp <= 0.0f && wr <= 0.0f) return;
  if (chain.upper < 0 || chain.lower < 0 || chain.end < 0) return;
  const auto ui = static_cast<std::size_t>(chain.upper);
  const auto li = static_cast<std::size_t>(chain.lower);
  const auto ei = static_cast<std::size_t>(chain.end);

  ModelSpacePose model = skeleton.to_model_space(pose);
  const glm::quat upper_parent = parent_rotation(skeleton, model, chain.upper);
  glm::quat upper_rot = model.rotations[ui];
  glm::quat lower_rot = model.rotations[li];

  if (wp > 0.0f && std::isfinite(goal.position.x) && std::isfinite(goal.position.y) && std::isfinite(goal.position.z)) {
    const glm::vec3 a = model.positions[ui];
    const glm::vec3 b = model.positions[li];
    const glm::vec3 c = model.positions[ei];
    const float l1 = glm::length(b - a);
    const float l2 = glm::length(c - b);
    const glm::vec3 target = glm::mix(c, goal.position, wp);
    const glm::vec3 to_target = target - a;
    const float reach = glm::length(to_target);
    if (l1 > kEpsilon && l2 > kEpsilon && reach > kEpsilon) {
      const glm::vec3 u = to_target / reach;
      // Keep a sliver of bend at both limits so the bend plane stays defined and acos stays finite.
      const float slack = 1e-4f * (l1 + l2);
      // For bones of 0.28 and 0.26, d stays just inside 0.02 to 0.54 whatever the goal's distance.
      const float d = std::clamp(reach, std::abs(l1 - l2) + slack, l1 + l2 - slack);

      // Bend direction by preference: the side the chain already bends to, then the pole, then any
      // perpendicular if the pole lies along u as well.
      glm::vec3 bend = perpendicular_part(b - a, u, 1e-4f * l1);
      if (bend == glm::vec3(0.0f)) bend = perpendicular_part(pole, u, 1e-4f);
      if (bend == glm::vec3(0.0f)) bend = any_perpendicular(u);

      // Law of cosines for the angle at a. With l1 3, l2 4 and d 5 the cosine is 0.6 and the sine
      // 0.8, so the elbow sits 1.8 along u and 2.4 along bend.
      const float cos_a = std::clamp((l1 * l1 + d * d - l2 * l2) / (2.0f * l1 * d), -1.0f, 1.0f);
      const float sin_a = std::sqrt(std::max(0.0f, 1.0f - cos_a * cos_a));
      const glm::vec3 elbow = a + l1 * (cos_a * u + sin_a * bend);

      const glm::quat swing_upper = rotation_between(glm::normalize(b - a), glm::normalize(elbow - a));
      // The upper swing carries the lower bone along first; swing_lower then corrects only what is
      // left.
      const glm::vec3 end_after_upper = elbow + swing_upper * (c - b);
      const glm::vec3 end_goal = a + d * u;
      const glm::quat swing_lower =
          rotation_between(glm::normalize(end_after_upper - elbow), glm::normalize(end_goal - elbow));
      upper_rot = glm::normalize(swing_upper * upper_rot);
      lower_rot = glm::normalize(swing_lower * swing_upper * lower_rot);
      pose.rotations[ui] = glm::normalize(glm::inverse(upper_parent) * upper_rot);
      pose.rotations[li] = glm::normalize(glm::inverse(upper_rot) * lower_rot);
    }
  }

  if (wr > 0.0f) {
    // The end's local rotation is still untouched, so it has followed the lower bone, and the
    // blend starts from there.
    const glm::quat end_now = lower_rot * pose.rotations[ei];
    const glm::quat end_goal = glm::slerp(end_now, glm::normalize(goal.rotation), wr);
    pose.rotations[ei] = glm::normalize(glm::inverse(lower_rot) * end_goal);
  }
}

void solve_look_at(const Skeleton& skeleton, Pose& pose, int joint, const LookAtGoal& goal, glm::vec3 forward) {
  const float w = std::clamp(goal.weight, 0.0f, 1.0f);
  if (w <= 0.0f || joint < 0) return;
  const auto ji = static_cast<std::size_t>(joint);
  const ModelSpacePose model = skeleton.to_model_space(pose);
  const glm::vec3 to_goal = goal.position - model.positions[ji];
  const float distance = glm::length(to_goal);
  // A goal on the joint itself gives no direction; the negated comparison also rejects NaN.
  if (!(distance > kEpsilon) || !std::isfinite(distance)) return;
  const glm::vec3 facing = glm::normalize(model.rotations[ji] * glm::normalize(forward));
  glm::quat turn = rotation_between(facing, to_goal / distance);
  const float max_angle = glm::radians(std::clamp(goal.max_angle_degrees, 0.0f, 180.0f));
  const float angle = glm::angle(turn);
  // Limit first, then weight: a 120 degree turn with a limit of 80 is scaled by 2/3, and a weight
  // of 0.5 then leaves 40.
  if (angle > max_angle && angle > kEpsilon) turn = glm::slerp(glm::quat(1, 0, 0, 0), turn, max_angle / angle);
  turn = glm::slerp(glm::quat(1, 0, 0, 0), turn, w);
  const glm::quat new_rot = turn * model.rotations[ji];
  pose.rotations[ji] = glm::normalize(glm::inverse(parent_rotation(skeleton, model, joint)) * new_rot);
}

}  // namespace engine
