#pragma once
// Keyframed joint rotations over normalised time (0 = start, 1 = end), sampled into a Pose.
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>
#include <string>
#include <vector>

#include "engine/anim/skeleton.h"

namespace engine {

struct RotationKey {
  float time;  // normalised 0..1
  glm::quat rotation;
};

struct OffsetKey {
  float time;  // normalised 0..1
  glm::vec3 offset;
};

struct JointTrack {
  std::string joint;
  std::vector<RotationKey> keys;  // sorted by time, at least one
};

// An operation called by name on the animated object's components when playback passes `time`.
struct AnimationEvent {
  float time;  // normalised 0..1
  std::string operation;
};

struct AnimationClip {
  std::string name;
  double duration = 1.0;  // seconds at speed 1 [Limit: > 0]
  bool loop = false;      // a non-looping clip holds its last pose
  std::vector<JointTrack> tracks;
  std::vector<OffsetKey> root_offset;  // optional; sorted by time
  std::vector<AnimationEvent> events;  // sorted by time
};

// Track i of a clip bound to a joint index of one skeleton (-1: the skeleton lacks that joint).
struct ClipBinding {
  std::vector<int> joint_of_track;
};
ClipBinding bind_clip(const AnimationClip& clip, const Skeleton& skeleton);

// Writes the clip's pose at normalised time `t` (looping clips wrap, others clamp) over `pose`, which must
// hold one rotation per joint. Untracked joints get their rest rotation; keys are relative to the rest.
void sample_clip(const AnimationClip& clip, const ClipBinding& binding, const Skeleton& skeleton, double t,
                 Pose& pose);

}  // namespace engine
