/*
 * Stores joints as a flat list with parents ahead of children, which lets to_model_space resolve
 * the whole hierarchy in one forward pass. Poses hold one rotation per joint, indexed as the
 * joints are, so a pose only fits a skeleton with the same joint order.
 */
#include "engine/anim/skeleton.h"

#include <cassert>

namespace engine {

int Skeleton::add_joint(Joint joint) {
  // Checked only where asserts are compiled in. A negative parent passes and marks a parentless
  // joint.
  assert(joint.parent < static_cast<int>(joints_.size()) && "a joint's parent must be added before it");
  joints_.push_back(std::move(joint));
  return static_cast<int>(joints_.size()) - 1;
}

int Skeleton::find(std::string_view name) const {
  for (std::size_t i = 0; i < joints_.size(); ++i)
    if (joints_[i].name == name) return static_cast<int>(i);
  return -1;
}

Pose Skeleton::rest_pose() const {
  Pose pose;
  pose.rotations.reserve(joints_.size());
  for (const Joint& j : joints_) pose.rotations.push_back(j.rest_rotation);
  return pose;
}

ModelSpacePose Skeleton::to_model_space(const Pose& pose) const {
  ModelSpacePose out;
  out.positions.resize(joints_.size());
  out.rotations.resize(joints_.size());
  // The parent's entry is already final when a child is reached. pose.rotations must hold at least
  // one entry per joint.
  for (std::size_t i = 0; i < joints_.size(); ++i) {
    const Joint& j = joints_[i];
    if (j.parent < 0) {
      out.positions[i] = j.rest_position + pose.root_offset;
      out.rotations[i] = pose.rotations[i];
    } else {
      const auto p = static_cast<std::size_t>(j.parent);
      // A joint's own rotation moves its children, not itself, so the offset is turned by the
      // parent's rotation.
      out.positions[i] = out.positions[p] + out.rotations[p] * j.rest_position;
      out.rotations[i] = out.rotations[p] * pose.rotations[i];
    }
  }
  return out;
}

Skeleton Skeleton::humanoid() {
  namespace h = humanoid;
  Skeleton s;
  auto add = [&s](std::string_view name, int parent, glm::vec3 offset) {
    return s.add_joint(Joint{std::string(name), parent, offset, glm::quat(1, 0, 0, 0)});
  };
  // Facing +Z, so the figure's left is +X.
  const int hips = add(h::kHips, -1, {0.0f, 0.95f, 0.0f});
  const int spine = add(h::kSpine, hips, {0.0f, 0.1f, 0.0f});
  add(h::kHead, spine, {0.0f, 0.5f, 0.0f});
  const int lua = add(h::kLeftUpperArm, spine, {0.2f, 0.42f, 0.0f});
  // Offsets add up along the chain: shoulder at height 1.47, hand at 0.93. The arm hangs straight
  // at rest, so a two-bone solve from that pose takes its bend side from the pole.
  const int lla = add(h::kLeftLowerArm, lua, {0.0f, -0.28f, 0.0f});
  add(h::kLeftHand, lla, {0.0f, -0.26f, 0.0f});
  const int rua = add(h::kRightUpperArm, spine, {-0.2f, 0.42f, 0.0f});
  const int rla = add(h::kRightLowerArm, rua, {0.0f, -0.28f, 0.0f});
  add(h::kRightHand, rla, {0.0f, -0.26f, 0.0f});
  const int lul = add(h::kLeftUpperLeg, hips, {0.1f, -0.05f, 0.0f});
  add(h::kLeftLowerLeg, lul, {0.0f, -0.45f, 0.0f});
  const int rul = add(h::kRightUpperLeg, hips, {-0.1f, -0.05f, 0.0f});
  add(h::kRightLowerLeg, rul, {0.0f, -0.45f, 0.0f});
  return s;
}

}  // namespace engine
