#include "engine/anim/animation_clip.h"

#include <cmath>

namespace engine {
namespace {

// Finds the keys around `t` and the blend between them. Looping tracks interpolate from the last key back
// to the first across the seam.
template <class Key>
void bracket(const std::vector<Key>& keys, float t, bool loop, std::size_t& a, std::size_t& b, float& w) {
  const std::size_t n = keys.size();
  if (n == 1 || (!loop && t <= keys.front().time)) {
    a = b = 0;
    w = 0.0f;
    return;
  }
  if (!loop && t >= keys.back().time) {
    a = b = n - 1;
    w = 0.0f;
    return;
  }
  std::size_t next = 0;
  while (next < n && keys[next].time <= t) ++next;
  if (next == 0 || next == n) {  // looping, between the last key and the first of the next cycle
    a = n - 1;
    b = 0;
    const float start = keys[a].time;
    const float end = keys[b].time + 1.0f;
    const float tt = t < keys[0].time ? t + 1.0f : t;
    w = end > start ? (tt - start) / (end - start) : 0.0f;
    return;
  }
  a = next - 1;
  b = next;
  const float span = keys[b].time - keys[a].time;
  w = span > 0.0f ? (t - keys[a].time) / span : 0.0f;
}

// Between neighbouring keys, which a clip keeps a short turn apart, a normalised straight blend of the two
// rotations strays from the constant-speed arc by at most an eighth of a degree for turns up to 45 degrees,
// at a small part of its cost; wider turns take the arc.
constexpr float kShortTurnDot = 0.92388f;  // cos(22.5 degrees): a quaternion's half angle of 45 degrees

glm::quat blend_keys(const glm::quat& a, const glm::quat& b, float w) {
  if (w <= 0.0f) return a;
  const float d = glm::dot(a, b);
  if (std::abs(d) < kShortTurnDot) return glm::slerp(a, b, w);
  const glm::quat near_b = d < 0.0f ? -b : b;  // the short way round
  return glm::normalize(a * (1.0f - w) + near_b * w);
}

}  // namespace

ClipBinding bind_clip(const AnimationClip& clip, const Skeleton& skeleton) {
  ClipBinding binding;
  binding.joint_of_track.reserve(clip.tracks.size());
  for (const JointTrack& track : clip.tracks) binding.joint_of_track.push_back(skeleton.find(track.joint));
  return binding;
}

void sample_clip(const AnimationClip& clip, const ClipBinding& binding, const Skeleton& skeleton, double t,
                 Pose& pose) {
  float nt = 0.0f;
  if (clip.loop) {
    nt = static_cast<float>(t - std::floor(t));
  } else {
    nt = static_cast<float>(t < 0.0 ? 0.0 : (t > 1.0 ? 1.0 : t));
  }
  const auto& joints = skeleton.joints();
  for (std::size_t i = 0; i < joints.size(); ++i) pose.rotations[i] = joints[i].rest_rotation;
  for (std::size_t k = 0; k < clip.tracks.size(); ++k) {
    const int joint = binding.joint_of_track[k];
    if (joint < 0) continue;
    const auto& keys = clip.tracks[k].keys;
    std::size_t a = 0;
    std::size_t b = 0;
    float w = 0.0f;
    bracket(keys, nt, clip.loop, a, b, w);
    const glm::quat key = blend_keys(keys[a].rotation, keys[b].rotation, w);
    pose.rotations[static_cast<std::size_t>(joint)] = joints[static_cast<std::size_t>(joint)].rest_rotation * key;
  }
  pose.root_offset = glm::vec3(0.0f);
  if (!clip.root_offset.empty()) {
    std::size_t a = 0;
    std::size_t b = 0;
    float w = 0.0f;
    bracket(clip.root_offset, nt, clip.loop, a, b, w);
    pose.root_offset = glm::mix(clip.root_offset[a].offset, clip.root_offset[b].offset, w);
  }
}

}  // namespace engine
