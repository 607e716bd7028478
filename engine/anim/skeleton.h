#pragma once
// A joint hierarchy and poses over it. Poses are local rotations per joint; joint offsets are fixed (bones
// do not stretch), except that parentless joints take the pose's root offset (falls, getting up).
// Model space is the space of the skeleton's base: the parent of its parentless joints.
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>
#include <string>
#include <string_view>
#include <vector>

#include "engine/base/euler.h"

namespace engine {

struct Joint {
  std::string name;
  int parent = -1;                                  // index of an earlier joint, or -1
  glm::vec3 rest_position{0.0f};                    // metres, in the parent's frame
  glm::quat rest_rotation{1.0f, 0.0f, 0.0f, 0.0f};  // in the parent's frame
};

struct Pose {
  std::vector<glm::quat> rotations;  // local rotation of each joint (rest rotation included)
  glm::vec3 root_offset{0.0f};       // added to the rest position of parentless joints
};

struct ModelSpacePose {
  std::vector<glm::vec3> positions;
  std::vector<glm::quat> rotations;
};

class Skeleton {
 public:
  // Parents come before their children. Returns the new joint's index.
  int add_joint(Joint joint);
  int find(std::string_view name) const;  // -1 when absent
  const std::vector<Joint>& joints() const { return joints_; }
  std::size_t size() const { return joints_.size(); }

  Pose rest_pose() const;
  ModelSpacePose to_model_space(const Pose& pose) const;

  // The figure every character uses: 13 joints, 1.75 m tall, standing at the base origin, facing +Z.
  static Skeleton humanoid();

 private:
  std::vector<Joint> joints_;
};

// Joint names of the humanoid figure; scene objects named so are what an Animator drives.
namespace humanoid {
inline constexpr std::string_view kHips = "Hips";
inline constexpr std::string_view kSpine = "Spine";
inline constexpr std::string_view kHead = "Head";
inline constexpr std::string_view kLeftUpperArm = "LeftUpperArm";
inline constexpr std::string_view kLeftLowerArm = "LeftLowerArm";
inline constexpr std::string_view kLeftHand = "LeftHand";
inline constexpr std::string_view kRightUpperArm = "RightUpperArm";
inline constexpr std::string_view kRightLowerArm = "RightLowerArm";
inline constexpr std::string_view kRightHand = "RightHand";
inline constexpr std::string_view kLeftUpperLeg = "LeftUpperLeg";
inline constexpr std::string_view kLeftLowerLeg = "LeftLowerLeg";
inline constexpr std::string_view kRightUpperLeg = "RightUpperLeg";
inline constexpr std::string_view kRightLowerLeg = "RightLowerLeg";
}  // namespace humanoid

}  // namespace engine
