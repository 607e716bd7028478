/*
 * Checks the two-bone and look-at solvers directly on a Pose, with no World or Animator. Each test
 * bends an Arm, runs a solver that rewrites the pose's rotations, and then converts the pose to
 * model space to see where the hand, elbow or head ended up. The cases cover zero, half and full
 * weight, goals too far or too near, a straight arm with no bend of its own, and the angle limit
 * of the gaze.
 */
#include "engine/anim/ik_solver.h"

#include <gtest/gtest.h>

#include <cmath>

namespace engine {
namespace {

// The skeleton must stay the first member: chain and pose are initialised from it, and members are
// built in the order they are declared.
struct Arm {
  Skeleton skeleton = Skeleton::humanoid();
  IkChain chain{skeleton.find("LeftUpperArm"), skeleton.find("LeftLowerArm"), skeleton.find("LeftHand")};
  Pose pose = skeleton.rest_pose();

  Arm() {
    // Bend the elbow a little, as an animation would, and turn the spine so nothing is axis-aligned.
    pose.rotations[static_cast<std::size_t>(chain.lower)] = quat_from_euler_degrees({-20, 0, 0});
    pose.rotations[static_cast<std::size_t>(skeleton.find("Spine"))] = quat_from_euler_degrees({5, 15, 3});
  }
  // Works the whole pose out again on each call, so the result includes whatever a solver has just
  // changed.
  glm::vec3 position(int joint) const {
    return skeleton.to_model_space(pose).positions[static_cast<std::size_t>(joint)];
  }
  // One NaN or infinity in any joint is enough to fail, not just in the three joints of the chain.
  bool finite() const {
    for (const glm::quat& q : pose.rotations)
      if (!std::isfinite(q.w) || !std::isfinite(q.x) || !std::isfinite(q.y) || !std::isfinite(q.z)) return false;
    return true;
  }
};

// The goals are far from the pose but no weight is set, so the defaults must mean "off" for
// position, rotation and gaze alike. Equality is exact: not even rounding may touch the rotations.
TEST(TwoBoneIk, WeightZeroLeavesThePoseExactlyAlone) {
  Arm arm;
  const Pose before = arm.pose;
  IkGoal goal;
  goal.position = {0.5f, 1.0f, 0.5f};
  goal.rotation = quat_from_euler_degrees({0, 90, 0});
  solve_two_bone_ik(arm.skeleton, arm.pose, arm.chain, goal, {0, 0, -1});
  LookAtGoal look;
  look.position = {3, 2, 3};
  solve_look_at(arm.skeleton, arm.pose, arm.skeleton.find("Head"), look);
  for (std::size_t i = 0; i < before.rotations.size(); ++i)
    EXPECT_EQ(arm.pose.rotations[i], before.rotations[i]) << arm.skeleton.joints()[i].name;
}

TEST(TwoBoneIk, FullWeightPutsTheHandOnReachableGoals) {
  const glm::vec3 goals[] = {{0.45f, 1.2f, 0.3f}, {0.2f, 1.6f, 0.25f}, {0.3f, 1.1f, -0.2f}, {0.05f, 1.35f, 0.3f}};
  for (const glm::vec3& target : goals) {
    // A new arm for each goal, so that no solve starts from the result of the one before.
    Arm arm;
    IkGoal goal;
    goal.position = target;
    goal.position_weight = 1.0f;
    solve_two_bone_ik(arm.skeleton, arm.pose, arm.chain, goal, {0, 0, -1});
    EXPECT_LT(glm::distance(arm.position(arm.chain.end), target), 0.01f)
        << target.x << "," << target.y << "," << target.z;
    // Bones keep their lengths: only rotations change.
    EXPECT_NEAR(glm::distance(arm.position(arm.chain.upper), arm.position(arm.chain.lower)), 0.28f, 1e-4f);
    EXPECT_TRUE(arm.finite());
  }
}

// The weight blends the position of the hand, not the joint angles: half of an offset of (0, 0.2,
// 0.2) must land at (0, 0.1, 0.1).
TEST(TwoBoneIk, HalfWeightMovesTheHandHalfWay) {
  Arm arm;
  const glm::vec3 start = arm.position(arm.chain.end);
  IkGoal goal;
  goal.position = start + glm::vec3(0.0f, 0.2f, 0.2f);
  goal.position_weight = 0.5f;
  solve_two_bone_ik(arm.skeleton, arm.pose, arm.chain, goal, {0, 0, -1});
  EXPECT_LT(glm::distance(arm.position(arm.chain.end), start + glm::vec3(0.0f, 0.1f, 0.1f)), 0.01f);
}

TEST(TwoBoneIk, UnreachableGoalsStretchTowardThemWithoutNaN) {
  Arm probe;
  // Holds for every arm below as well, since all start in the same pose and the solver turns the
  // shoulder without moving it.
  const glm::vec3 shoulder = probe.position(probe.chain.upper);
  const float reach = 0.28f + 0.26f;
  // The first two goals lie far beyond the reach of 0.54. The third is the shoulder itself, where
  // there is no direction to aim along, and the fourth is nearer than the arm can fold.
  const glm::vec3 goals[] = {shoulder + glm::vec3(3, 1, 2), shoulder + glm::vec3(0, -5, 0),
                             shoulder + glm::vec3(0.0f, 0.0f, 0.0f), shoulder + glm::vec3(0.001f, 0, 0)};
  for (const glm::vec3& target : goals) {
    Arm arm;
    IkGoal goal;
    goal.position = target;
    goal.position_weight = 1.0f;
    solve_two_bone_ik(arm.skeleton, arm.pose, arm.chain, goal, {0, 0, -1});
    ASSERT_TRUE(arm.finite());
    const glm::vec3 hand = arm.position(arm.chain.end);
    const glm::vec3 to_goal = target - shoulder;
    if (glm::length(to_goal) > reach) {
      EXPECT_NEAR(glm::distance(hand, shoulder), reach, 0.005f);
      EXPECT_GT(glm::dot(glm::normalize(hand - shoulder), glm::normalize(to_goal)), 0.999f);
    } else {
      // With bones of 0.28 and 0.26 the hand can come no closer than their difference, 0.02; the
      // 0.005 is tolerance.
      EXPECT_GE(glm::distance(hand, shoulder), 0.02f - 0.005f) << "folded as far as the bones allow";
    }
  }
}

TEST(TwoBoneIk, RotationGoalTurnsTheHandAndStraightArmUsesThePole) {
  Arm arm;
  arm.pose.rotations[static_cast<std::size_t>(arm.chain.lower)] = glm::quat(1, 0, 0, 0);  // straight arm
  IkGoal goal;
  // About 0.41 from the shoulder, less than the full 0.54, so the straight arm has to bend. Having
  // no bend to follow, it must take the side from the pole.
  goal.position = arm.position(arm.chain.upper) + glm::vec3(0, -0.4f, 0.1f);
  goal.position_weight = 1.0f;
  goal.rotation = quat_from_euler_degrees({30, 60, 0});
  goal.rotation_weight = 1.0f;
  solve_two_bone_ik(arm.skeleton, arm.pose, arm.chain, goal, {0, 0, -1});
  const ModelSpacePose model = arm.skeleton.to_model_space(arm.pose);
  // The goal is a rotation in model space, so it is compared with the hand's model rotation and
  // not with its local one.
  EXPECT_NEAR(std::abs(glm::dot(model.rotations[static_cast<std::size_t>(arm.chain.end)], goal.rotation)), 1.0f, 1e-5f);
  // The elbow bent toward the pole (behind the arm, -Z), not toward some arbitrary side.
  const glm::vec3 elbow = model.positions[static_cast<std::size_t>(arm.chain.lower)];
  // The elbow is judged against the midpoint between shoulder and goal: the bend must push it to
  // the -Z side.
  const glm::vec3 mid = (model.positions[static_cast<std::size_t>(arm.chain.upper)] + goal.position) * 0.5f;
  EXPECT_LT(elbow.z - mid.z, -0.01f);
}

TEST(LookAt, FullWeightFacesTheTargetAndTheLimitHoldsForTargetsBehind) {
  Arm arm;
  const int head = arm.skeleton.find("Head");
  const auto h = static_cast<std::size_t>(head);
  const glm::vec3 head_pos = arm.skeleton.to_model_space(arm.pose).positions[h];
  LookAtGoal look;
  look.weight = 1.0f;
  look.position = head_pos + glm::vec3(1.0f, 0.5f, 2.0f);
  solve_look_at(arm.skeleton, arm.pose, head, look);
  glm::vec3 facing = arm.skeleton.to_model_space(arm.pose).rotations[h] * glm::vec3(0, 0, 1);
  EXPECT_GT(glm::dot(facing, glm::normalize(look.position - head_pos)), 0.9999f);

  Arm behind;
  // Straight behind the head, far past the limit. head_pos from the first arm still fits, as both
  // arms start in the same pose, and the weight of 1 is kept.
  look.position = head_pos + glm::vec3(0.0f, 0.0f, -2.0f);
  look.max_angle_degrees = 60.0f;
  const glm::vec3 before = behind.skeleton.to_model_space(behind.pose).rotations[h] * glm::vec3(0, 0, 1);
  solve_look_at(behind.skeleton, behind.pose, head, look);
  facing = behind.skeleton.to_model_space(behind.pose).rotations[h] * glm::vec3(0, 0, 1);
  // The turn is measured from where the head faced before, and must stop at the limit, not fall
  // short of it. The clamp keeps a dot product rounded just above 1 from making acos return NaN.
  EXPECT_NEAR(glm::degrees(std::acos(std::clamp(glm::dot(before, facing), -1.0f, 1.0f))), 60.0f, 0.1f);
}

}  // namespace
}  // namespace engine
