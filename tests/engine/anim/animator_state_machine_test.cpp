#include "engine/anim/animator_state_machine.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "engine/anim/animation_clip.h"

namespace engine {
namespace {

// A small machine: Idle <-> Walk on Speed, any state -> Fall on a trigger, Fall -> GetUp on a trigger,
// GetUp -> Walk at its end; Fall has an event at 0.5 and Walk one at its start.
std::shared_ptr<const AnimGraph> fixture() {
  static const auto controller = [] {
    auto load = AnimGraph::from_json(nlohmann::json::parse(R"({
      "parameters": {"Speed": {"type": "float"}, "Hit": {"type": "trigger"}, "Up": {"type": "trigger"}},
      "clips": {
        "Idle": {"duration": 2, "loop": true, "rotations": {"Head": [[0, 0, 0, 0], [0.5, 0, 10, 0]]}},
        "Walk": {"duration": 1, "loop": true, "rotations": {"LeftUpperLeg": [[0, -30, 0, 0], [0.5, 30, 0, 0]]},
                 "events": [{"time": 0, "operation": "Step"}]},
        "Fall": {"duration": 2, "rotations": {"Hips": [[0, 0, 0, 0], [1, -90, 0, 0]]},
                 "rootOffset": [[0, 0, 0, 0], [1, 0, -0.8, 0]],
                 "events": [{"time": 0.5, "operation": "Landed"}]},
        "GetUp": {"duration": 1, "rotations": {"Hips": [[0, -90, 0, 0], [1, 0, 0, 0]]}}
      },
      "states": [{"name": "Idle", "clip": "Idle"}, {"name": "Walk", "clip": "Walk"},
                 {"name": "Fall", "clip": "Fall"}, {"name": "GetUp", "clip": "GetUp", "speed": 2}],
      "transitions": [
        {"from": "*", "to": "Fall", "conditions": [{"parameter": "Hit"}], "duration": 0},
        {"from": "Fall", "to": "GetUp", "conditions": [{"parameter": "Up"}], "duration": 0},
        {"from": "GetUp", "to": "Walk", "exitTime": 1.0, "duration": 0},
        {"from": "Idle", "to": "Walk", "conditions": [{"parameter": "Speed", "greater": 0.1}], "duration": 0.5},
        {"from": "Walk", "to": "Idle", "conditions": [{"parameter": "Speed", "less": 0.05}], "duration": 0}
      ]
    })"),
                                     "fixture");
    EXPECT_TRUE(load) << load.error().text();
    return load ? *load : nullptr;
  }();
  return controller;
}

struct Machine {
  Skeleton skeleton = Skeleton::humanoid();
  AnimatorStateMachine sm{fixture(), skeleton};
  std::vector<std::string> fired;

  // Steps at 50 Hz for `seconds`, returning the times (from the start of this call) at which `op` fired.
  std::vector<double> run(double seconds, const std::string& op = {}) {
    std::vector<double> at;
    const int steps = static_cast<int>(std::lround(seconds / 0.02));
    for (int i = 1; i <= steps; ++i) {
      const std::size_t before = fired.size();
      sm.update(0.02, fired);
      for (std::size_t k = before; k < fired.size(); ++k)
        if (fired[k] == op) at.push_back(i * 0.02);
    }
    return at;
  }
};

TEST(AnimatorStateMachine, TriggerMovesToItsStateAndFiresTheEventAtItsTime) {
  Machine m;
  m.run(0.2);
  EXPECT_EQ(m.sm.current_state(), "Idle");
  ASSERT_TRUE(m.sm.fire("Hit"));
  m.sm.update(0.02, m.fired);
  EXPECT_EQ(m.sm.current_state(), "Fall");
  EXPECT_FALSE(m.sm.trigger_pending("Hit")) << "the transition uses the trigger up";
  // Fall lasts 2 s; its event sits at normalised 0.5, so 1 s after entering.
  const std::vector<double> landed = m.run(3.0, "Landed");
  ASSERT_EQ(landed.size(), 1u) << "a non-looping clip fires its event once";
  EXPECT_NEAR(landed[0], 1.0, 0.021);
  EXPECT_EQ(m.sm.current_state(), "Fall") << "a held clip stays until its next trigger";
}

TEST(AnimatorStateMachine, AnyStateTransitionDoesNotRestartItsOwnTarget) {
  Machine m;
  m.sm.fire("Hit");
  m.run(0.5);
  const double t = m.sm.normalized_time();
  m.sm.fire("Hit");
  m.run(0.1);
  EXPECT_EQ(m.sm.current_state(), "Fall");
  EXPECT_GT(m.sm.normalized_time(), t) << "no restart";
  EXPECT_TRUE(m.sm.trigger_pending("Hit")) << "an unused trigger stays set";
  EXPECT_TRUE(m.sm.clear("Hit"));
  EXPECT_FALSE(m.sm.trigger_pending("Hit"));
}

TEST(AnimatorStateMachine, ExitTimeLeadsOnAndStateSpeedScalesTime) {
  Machine m;
  m.sm.set_float("Speed", 1.0f);  // keeps Walk from falling back to Idle
  m.sm.fire("Hit");
  m.run(0.1);
  m.sm.fire("Up");
  m.run(0.02);
  EXPECT_EQ(m.sm.current_state(), "GetUp");
  m.run(0.4);  // GetUp: 1 s clip at speed 2 ends after 0.5 s
  EXPECT_EQ(m.sm.current_state(), "GetUp");
  m.run(0.12);
  EXPECT_EQ(m.sm.current_state(), "Walk");
}

TEST(AnimatorStateMachine, FloatConditionsSwitchBetweenIdleAndWalk) {
  Machine m;
  m.sm.set_float("Speed", 0.1f);  // not strictly greater
  m.run(0.1);
  EXPECT_EQ(m.sm.current_state(), "Idle");
  m.sm.set_float("Speed", 1.5f);
  const std::vector<double> steps = m.run(2.0, "Step");
  EXPECT_EQ(m.sm.current_state(), "Walk");
  // Walk's event sits at its start: on entry, then at each loop (1 s clip).
  ASSERT_EQ(steps.size(), 2u);
  EXPECT_NEAR(steps[0], 0.04, 1e-9);  // entered on the first update, fired on the next
  EXPECT_NEAR(steps[1], 1.04, 0.021);
  EXPECT_EQ(m.sm.get_float("Speed"), 1.5f);
  m.sm.set_float("Speed", 0.0f);
  m.run(0.02);
  EXPECT_EQ(m.sm.current_state(), "Idle");
}

TEST(AnimatorStateMachine, PlayJumpsToAStateByNameAndUnknownNamesAreRefused) {
  Machine m;
  EXPECT_TRUE(m.sm.play("GetUp", 0.5));
  EXPECT_EQ(m.sm.current_state(), "GetUp");
  EXPECT_DOUBLE_EQ(m.sm.normalized_time(), 0.5);
  EXPECT_FALSE(m.sm.in_transition()) << "play cuts, it does not fade";
  EXPECT_FALSE(m.sm.play("Swim"));
  EXPECT_EQ(m.sm.current_state(), "GetUp");
  EXPECT_FALSE(m.sm.fire("Speed")) << "a float is not a trigger";
  EXPECT_FALSE(m.sm.set_float("Hit", 1.0f));
  EXPECT_FALSE(m.sm.get_float("Nope").has_value());
}

TEST(AnimatorStateMachine, SampledPoseFollowsTheClipAndFadesFromThePreviousPose) {
  Machine m;
  Pose pose;
  m.sm.fire("Hit");
  m.run(2.5);  // Fall held at its end
  m.sm.sample(pose);
  const int hips = m.skeleton.find("Hips");
  const glm::quat lying = quat_from_euler_degrees({-90, 0, 0});
  EXPECT_NEAR(std::abs(glm::dot(pose.rotations[static_cast<std::size_t>(hips)], lying)), 1.0f, 1e-5f);
  EXPECT_NEAR(pose.root_offset.y, -0.8f, 1e-5f);

  // Idle -> Walk fades over 0.5 s from Idle's straight leg: 0.1 s in, the leg has a fifth of Walk's swing.
  Machine w;
  w.sm.set_float("Speed", 1.0f);
  w.run(0.02);
  ASSERT_TRUE(w.sm.in_transition());
  w.run(0.1);
  Pose faded;
  w.sm.sample(faded);
  Machine cut;
  cut.sm.play("Walk", w.sm.normalized_time());
  Pose full;
  cut.sm.sample(full);
  const auto leg = static_cast<std::size_t>(w.skeleton.find("LeftUpperLeg"));
  const float full_angle = glm::degrees(glm::angle(full.rotations[leg]));
  EXPECT_NEAR(full_angle, 18.0f, 0.5f);
  EXPECT_NEAR(glm::degrees(glm::angle(faded.rotations[leg])), 0.2f * full_angle, 0.3f);
  w.run(0.42);
  EXPECT_FALSE(w.sm.in_transition());
}

// Between two keys the joint turns at an even rate: exactly for wide turns, within an eighth of a degree for
// the short turns between a clip's neighbouring keys.
TEST(AnimationClip, SampledTurnsKeepAnEvenRateBetweenKeys) {
  const Skeleton skeleton = Skeleton::humanoid();
  const int hips = skeleton.find("Hips");
  ASSERT_GE(hips, 0);
  for (const auto& [degrees, tolerance] : {std::pair{20.0f, 0.02f}, std::pair{45.0f, 0.13f},
                                           std::pair{-45.0f, 0.13f}, std::pair{120.0f, 1e-3f}}) {
    SCOPED_TRACE(degrees);
    AnimationClip clip;
    clip.tracks.push_back(
        {"Hips",
         {{0.0f, glm::quat(1, 0, 0, 0)}, {1.0f, glm::angleAxis(glm::radians(degrees), glm::vec3(1, 0, 0))}}});
    const ClipBinding binding = bind_clip(clip, skeleton);
    Pose pose{std::vector<glm::quat>(skeleton.joints().size()), {}};
    for (const float t : {0.0f, 0.1f, 0.25f, 0.5f, 0.8f, 1.0f}) {
      sample_clip(clip, binding, skeleton, t, pose);
      const glm::quat turn = glm::inverse(skeleton.joints()[static_cast<std::size_t>(hips)].rest_rotation) *
                             pose.rotations[static_cast<std::size_t>(hips)];
      EXPECT_NEAR(glm::length(turn), 1.0f, 1e-5f) << t;
      EXPECT_NEAR(glm::degrees(glm::angle(turn)), std::abs(degrees) * t, tolerance) << t;
    }
  }
}

}  // namespace
}  // namespace engine
