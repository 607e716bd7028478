/*
 * Runs the Animator component inside a real World, from graph file to joint transforms. The
 * fixture registers the components and can build a figure from the humanoid prefab; tests then set
 * parameters, tick the world at 50 Hz and compare the joints with a pose sampled from the state
 * machine. Further tests check that animation events reach operations on the object's components,
 * that thinned, disabled or out-of-sight posing leaves the machine's timing alone, and that hand
 * and gaze goals bend the animated pose. Others check what is logged for broken graphs and unknown
 * names.
 */
#include "engine/anim/animator.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "engine/anim/register_anim_components.h"
#include "engine/behaviour/registry.h"
#include "engine/render/register_render_components.h"
#include "engine/scene/scene_file.h"
#include "engine/scene/world.h"
#include "tests/support/scratch_dir.h"

namespace engine {
namespace {

// Receives the "Step" animation events. The fixture registers the method under that name, and the
// count shows how often an event got through.
class EventCounter : public Component {
  MALLCART_COMPONENT(EventCounter)
 public:
  int steps = 0;
  void Step() { ++steps; }
};

// Sets the left hand goal to a target object each IK pass, as a hand-and-gaze behaviour does.
class HandFollower : public Component {
  MALLCART_COMPONENT(HandFollower)
 public:
  glm::vec3 target{0.0f};
  // Needs an Animator on the same object, since the result of the lookup is used unchecked. The
  // lambda reads target when the pass runs, so a test may set the target after the figure is
  // loaded.
  void on_enable() override {
    find_component<Animator>()->add_pose_pass(*this, [this](Animator& a) {
      a.set_hand_target(IkHand::Left, target);
      a.set_hand_target_weight(IkHand::Left, 1.0f);
    });
  }
};

const std::string kAssets = std::string(MALLCART_SOURCE_DIR) + "/assets";

class AnimatorTest : public ::testing::Test {
 protected:
  // Declared before world, so the directory is made first and removed last, after the world that
  // loaded files from it is gone.
  const testsupport::ScratchDir scratch_{"animator"};

  // The registry is global and this constructor runs for every test, so the same types are
  // registered again each time. It has to happen before a scene is loaded, because scenes name
  // their components by type string.
  AnimatorTest() : world(settings()) {
    register_anim_components(ComponentRegistry::global());
    register_render_components(ComponentRegistry::global());  // the figure's visuals
    ComponentRegistry::global().add<EventCounter>("EventCounter").op("Step", &EventCounter::Step);
    ComponentRegistry::global().add<HandFollower>("HandFollower");
  }
  // Static, because it is called while world is still being constructed, and because one test
  // builds further Worlds from the same settings.
  static WorldSettings settings() {
    WorldSettings s;
    s.asset_root = kAssets;
    return s;
  }
  // A scene with one civilian-like figure built from the humanoid prefab.
  void load_figure(const std::string& extra_components = "") {
    // extra_components is pasted straight after the Animator's closing brace inside the JSON
    // array, so it must be empty or begin with a comma, as in `, {"type": "EventCounter"}`.
    const auto dir = scratch_.path();
    std::filesystem::create_directories(dir);
    const std::string path = (dir / "figure.json").string();
    // The figure stands away from the origin and turned by 90 degrees, so a mix-up of world and
    // local space shows in the IK and gaze tests.
    std::ofstream(path) << R"({"name": "Figure", "objects": [
      {"name": "Civilian", "position": [3, 0, -2], "rotation": [0, 90, 0],
       "components": [{"type": "Animator", "graph": "anim/civilian.json"})" +
                               extra_components + R"(],
       "children": [{"name": "Behaviour"}, {"prefab": "prefabs/humanoid.json", "name": "Body"}]}]})";
    auto data = load_scene(path, kAssets);
    ASSERT_TRUE(data) << data.error().text();
    world.load_scene_now(*data, "Figure", 0);
    ASSERT_EQ(world.scene_name(), "Figure");
    figure = world.find("Civilian");
    ASSERT_NE(figure, nullptr);
    // Both pointers belong to the world's scene and are null until load_figure has run.
    animator = figure->find_component<Animator>();
    ASSERT_NE(animator, nullptr);
  }
  void run(double seconds) {
    // Rounded to whole steps, because a quotient such as 0.48 / 0.02 may come out just below 24
    // and would lose a step if it were cut off.
    for (int i = 0; i < static_cast<int>(std::lround(seconds / 0.02)); ++i) world.tick(0.02);
  }

  World world;
  SceneObject* figure = nullptr;
  Animator* animator = nullptr;
};

TEST_F(AnimatorTest, CivilianFallsOnItsTriggerLiesAndGetsUpWalking) {
  load_figure();
  ASSERT_TRUE(animator->loaded());
  EXPECT_EQ(animator->skeleton().size(), 13u);
  EXPECT_EQ(animator->current_state(), "Idle");
  SceneObject* hips = animator->joint("Hips");
  ASSERT_NE(hips, nullptr);
  // Taken before any trigger, as the height that lying down and getting up are measured against.
  const float standing = hips->local_position().y;

  animator->fire("AnyStateToDeath");
  // fire only sets the trigger; the next tick takes the transition. One step is enough to see the
  // new state.
  world.tick(0.02);
  EXPECT_EQ(animator->current_state(), "Death");
  run(1.5);
  EXPECT_LT(hips->local_position().y, standing - 0.7f) << "lying on the floor";
  // q and -q are the same rotation, hence the absolute value: 1 means equal whichever sign the
  // joint holds.
  EXPECT_NEAR(std::abs(glm::dot(hips->local_rotation(), quat_from_euler_degrees({-90, 0, 8}))), 1.0f, 1e-4f);

  animator->fire("DeathToWalk");
  world.tick(0.02);
  EXPECT_EQ(animator->current_state(), "GetUp");
  run(1.7);
  EXPECT_EQ(animator->current_state(), "Walk");
  EXPECT_NEAR(hips->local_position().y, standing, 0.03f);
  // Any line in the log fails the test, so a whole fall and recovery must pass without a complaint
  // from any component.
  for (const std::string& line : world.log_lines()) ADD_FAILURE() << "unexpected log: " << line;
}

TEST_F(AnimatorTest, PunchPlayedDirectlyThenTriggersRunAndWalkWithoutPunchingAgain) {
  load_figure();
  animator->play("CrossPunch");
  // play has already put the machine in CrossPunch, so this trigger is not needed to get there.
  // Were it still pending when Walk is reached at the end, the figure would punch again.
  animator->fire("WalkToPunch");
  world.tick(0.02);
  EXPECT_EQ(animator->current_state(), "CrossPunch");
  run(1.5);
  animator->fire("PunchToRun");
  world.tick(0.02);
  EXPECT_EQ(animator->current_state(), "Run");
  run(5.0);
  animator->fire("RunToWalk");
  run(1.0);
  EXPECT_EQ(animator->current_state(), "Walk") << "no trigger left over to punch again";
}

TEST_F(AnimatorTest, EventsCallOperationsOnTheObjectsComponentsOnGameTime) {
  const auto dir = scratch_.path();
  std::filesystem::create_directories(dir);
  const std::string file = (dir / "stepper.json").string();
  std::ofstream(file) << R"({"clips": {"Walk": {"duration": 1, "loop": true,
      "events": [{"time": 0.5, "operation": "Step"}, {"time": 0.75, "operation": "Nobody"}]}},
      "states": [{"name": "Walk", "clip": "Walk"}]})";
  SceneObject& o = world.create_object("walker");
  // Kept inactive while the graph path is set and the counter added, so that both are in place
  // when activation makes the Animator load its graph.
  o.set_active(false);
  auto& a = o.add_component<Animator>();
  a.graph = file;  // absolute paths are taken as they are
  auto& counter = o.add_component<EventCounter>();
  o.set_active(true);
  ASSERT_TRUE(a.loaded());

  // 24 steps reach 0.48 s, just short of the event at 0.5; the two steps after them reach 0.52 and
  // pass it.
  run(0.48);
  EXPECT_EQ(counter.steps, 0);
  run(0.04);
  EXPECT_EQ(counter.steps, 1);
  world.set_time_scale(0.0);
  run(2.0);
  EXPECT_EQ(counter.steps, 1) << "paused game time, paused animation";
  world.set_time_scale(1.0);
  a.speed = 2.0f;
  run(1.0);
  // One second at speed 2 moves the clip from 0.52 to 2.52, past the events at 1.5 and 2.5: two
  // more on top of the first.
  EXPECT_EQ(counter.steps, 3);
  const auto& log = world.log_lines();
  // The clip passes 0.75 in two loops, at 0.75 and 1.75, yet the missing operation is logged once.
  EXPECT_EQ(std::count(log.begin(), log.end(), "Animator walker: no component takes the animation event \"Nobody\""), 1);
}

// A far figure: the state machine runs every step, the joints are written on one step in three, and back at
// an interval of 1 the next step writes the pose of that moment.
TEST_F(AnimatorTest, PoseIntervalThinsJointWritesButNotTheStateMachine) {
  load_figure();
  animator->set_float("Speed", 1.0f);
  run(0.5);
  ASSERT_EQ(animator->current_state(), "Walk");
  SceneObject* leg = animator->joint("LeftUpperLeg");
  ASSERT_NE(leg, nullptr);
  animator->set_pose_interval(3);
  int writes = 0;
  // Twelve steps hold four full intervals of three, so four writes are due wherever in the
  // interval the count begins.
  for (int i = 0; i < 12; ++i) {
    const glm::quat before = leg->local_rotation();
    const double time = animator->state_machine()->normalized_time();
    world.tick(0.02);
    EXPECT_GT(animator->state_machine()->normalized_time(), time) << "step " << i;
    // Adds 1 when the joint changed. This works because Walk keeps the leg moving: a pose written
    // twice with the same value would not be counted.
    writes += leg->local_rotation() != before;
  }
  EXPECT_EQ(writes, 4);

  animator->set_pose_interval(1);
  world.tick(0.02);
  Pose now;
  // Samples the machine as it stands after the tick. A joint still holding a pose from an earlier
  // step would differ from it.
  animator->state_machine()->sample(now);
  const int i = animator->skeleton().find("LeftUpperLeg");
  EXPECT_NEAR(std::abs(glm::dot(leg->local_rotation(), now.rotations[static_cast<std::size_t>(i)])), 1.0f,
              1e-6f);
}

// A World that shows no figure: the state machine keeps its timing and its transitions, no joint moves.
TEST_F(AnimatorTest, WithoutJointPosingTheMachineRunsAndTheJointsStayPut) {
  AnimatorOptions options;
  options.pose_joints = false;
  // Set before the figure is loaded, so the option is already there when its Animator comes to
  // life.
  world.set_service(&options);
  load_figure();
  SceneObject* hips = animator->joint("Hips");
  ASSERT_NE(hips, nullptr);
  const glm::vec3 at = hips->local_position();
  const glm::quat turned = hips->local_rotation();
  animator->fire("AnyStateToDeath");
  world.tick(0.02);
  EXPECT_EQ(animator->current_state(), "Death");
  const double time = animator->state_machine()->normalized_time();
  run(0.5);
  EXPECT_GT(animator->state_machine()->normalized_time(), time);
  animator->fire("DeathToWalk");
  world.tick(0.02);
  EXPECT_EQ(animator->current_state(), "GetUp");
  // The same 1.7 s as in the posed test above, so a machine that ran slower or faster without
  // joints would not be in Walk here.
  run(1.7);
  EXPECT_EQ(animator->current_state(), "Walk") << "as long to get up as when posed";
  // Compared exactly, not within a tolerance: the joints must not be written at all.
  EXPECT_EQ(hips->local_position(), at);
  EXPECT_EQ(hips->local_rotation(), turned);
}

// A figure the drawn view leaves out: its machine keeps time, transitions and events, its joints stay; the
// frame that shows it again poses it from the state it is in then, before it is drawn.
TEST_F(AnimatorTest, FigureOutOfSightSkipsItsJointsAndIsPosedTheFrameItComesIntoView) {
  load_figure(R"(, {"type": "EventCounter"})");
  glm::vec3 judged_at{0.0f};
  float judged_radius = 0.0f;
  bool visible = true;
  // Plays the part of the drawn view: it records the sphere offered for the figure and answers
  // with visible, which the test flips between calls.
  auto judge = [&] {
    pose_figures_in_sight(world, [&](glm::vec3 centre, float radius) {
      judged_at = centre;
      judged_radius = radius;
      return visible;
    });
  };
  animator->set_float("Speed", 1.0f);
  run(0.5);
  judge();
  ASSERT_EQ(animator->current_state(), "Walk");
  EXPECT_EQ(judged_at, figure->position());
  // Half a metre is left over beyond each joint, because the limbs around the joints must fit in
  // the sphere too, or a figure would lose its pose while an arm still shows at the edge.
  for (const Joint& j : animator->skeleton().joints())
    EXPECT_LT(glm::distance(animator->joint(j.name)->position(), figure->position()), judged_radius - 0.5f)
        << j.name << ": the sphere holds every joint with room for its limb";

  SceneObject* leg = animator->joint("LeftUpperLeg");
  ASSERT_NE(leg, nullptr);
  const int leg_index = animator->skeleton().find("LeftUpperLeg");
  visible = false;
  // The verdict lasts until the next judgement, so the ticks that follow run with the figure out
  // of sight.
  judge();
  EXPECT_FALSE(animator->in_sight());
  const glm::quat unposed = leg->local_rotation();
  animator->fire("AnyStateToDeath");
  for (int i = 0; i < 10; ++i) {
    const double time = animator->state_machine()->normalized_time();
    world.tick(0.02);
    judge();
    // The first step leaves Walk for Death, where the time starts over, so it can be lower than
    // before. Only the later steps have to move forward.
    if (i > 0) {
      EXPECT_GT(animator->state_machine()->normalized_time(), time) << "step " << i;
    }
    EXPECT_EQ(leg->local_rotation(), unposed) << "step " << i;
  }
  EXPECT_EQ(animator->current_state(), "Death") << "transitions run out of sight";

  // Into view: posed by the judgement itself, before any step of the next frame.
  world.tick(0.02);
  visible = true;
  // No tick lies between this call and the comparison, so the new pose can only come from the
  // judgement.
  judge();
  Pose now;
  animator->state_machine()->sample(now);
  EXPECT_NEAR(std::abs(glm::dot(leg->local_rotation(), now.rotations[static_cast<std::size_t>(leg_index)])),
              1.0f, 1e-6f);
  // Guards the check above: the leg must really have left the pose it was frozen in.
  EXPECT_NE(leg->local_rotation(), unposed);
  // In sight, the step poses it as before.
  run(0.2);
  animator->state_machine()->sample(now);
  EXPECT_NEAR(std::abs(glm::dot(leg->local_rotation(), now.rotations[static_cast<std::size_t>(leg_index)])),
              1.0f, 1e-6f);
}

// Events fire on the same steps whether the figure is seen or not; a World set to pose every figure ignores
// the view.
TEST_F(AnimatorTest, SightChangesNoEventAndCanBeTurnedOff) {
  // Each round has a World of its own, with the options set before the Animator is added. Both
  // must count the same events.
  for (const bool only_in_sight : {true, false}) {
    SCOPED_TRACE(only_in_sight ? "only in sight" : "every figure");
    AnimatorOptions options;
    options.pose_only_in_sight = only_in_sight;
    World w(settings());
    w.set_service(&options);
    const auto dir = scratch_.path();
    std::filesystem::create_directories(dir);
    const std::string file = (dir / "stepper.json").string();
    std::ofstream(file) << R"({"clips": {"Walk": {"duration": 1, "loop": true,
        "events": [{"time": 0.5, "operation": "Step"}]}}, "states": [{"name": "Walk", "clip": "Walk"}]})";
    SceneObject& o = w.create_object("walker");
    o.set_active(false);
    auto& a = o.add_component<Animator>();
    a.graph = file;
    auto& counter = o.add_component<EventCounter>();
    o.set_active(true);
    ASSERT_TRUE(a.loaded());
    // 130 steps are 2.6 s, past the events at 0.5, 1.5 and 2.5. The predicate refuses every figure
    // each frame.
    for (int i = 0; i < 130; ++i) {
      w.tick(0.02);
      pose_figures_in_sight(w, [](glm::vec3, float) { return false; });
    }
    EXPECT_EQ(counter.steps, 3);
    // With the option off, the refusals have no effect and the figure still counts as in sight.
    EXPECT_EQ(a.in_sight(), !only_in_sight);
  }
}

TEST_F(AnimatorTest, IkPassPutsTheHandOnAWorldGoalAndWeightZeroKeepsTheAnimation) {
  load_figure(R"(, {"type": "HandFollower"})");
  auto* follower = figure->find_component<HandFollower>();
  SceneObject* shoulder = animator->joint("LeftUpperArm");
  // The offset is turned with the figure, so it lies in front of its body, and at about 0.37 from
  // the shoulder it is within the arm's reach.
  follower->target = shoulder->position() + figure->rotation() * glm::vec3(0.1f, -0.2f, 0.3f);
  world.tick(0.02);
  EXPECT_LT(glm::distance(animator->joint("LeftHand")->position(), follower->target), 0.01f);

  // Without the pass and at weight 0 the arm is posed by the animation alone.
  world.destroy(*follower);
  // The weight stays on the Animator after the pass is gone. The last run left it at 1, so it is
  // set back here.
  animator->set_hand_target_weight(IkHand::Left, 0.0f);
  world.tick(0.02);
  Pose expected;
  animator->state_machine()->sample(expected);
  const int lower = animator->skeleton().find("LeftLowerArm");
  // Exact equality, up to normalising: even a tiny correction by the solver would show.
  EXPECT_EQ(animator->joint("LeftLowerArm")->local_rotation(), glm::normalize(expected.rotations[static_cast<std::size_t>(lower)]));
}

TEST_F(AnimatorTest, LookAtTurnsTheHeadTowardTheTarget) {
  load_figure();
  SceneObject* head = animator->joint("Head");
  // Ahead and to the left of the figure, which stands turned 90 degrees in the world.
  const glm::vec3 target = head->position() + figure->rotation() * glm::vec3(1.0f, 0.4f, 3.0f);
  animator->set_gaze_target(target);
  animator->set_gaze_weight(1.0f);
  world.tick(0.02);
  // A cosine of 0.999 allows the head to be about 2.5 degrees off the target.
  EXPECT_GT(glm::dot(head->forward(), glm::normalize(target - head->position())), 0.999f);
}

TEST_F(AnimatorTest, BrokenControllerIsLoggedWithFileAndPlaceAndTheAnimatorStaysInert) {
  const auto dir = scratch_.path();
  std::filesystem::create_directories(dir);
  const std::string file = (dir / "broken.json").string();
  std::ofstream(file) << R"({"clips": {}, "states": [{"name": "A", "clip": "Missing"}]})";
  SceneObject& o = world.create_object("npc");
  o.set_active(false);
  auto& a = o.add_component<Animator>();
  a.graph = file;
  // Activation loads the graph, so the message must be in the log right after this, before any
  // tick.
  o.set_active(true);
  EXPECT_FALSE(a.loaded());
  ASSERT_FALSE(world.log_lines().empty());
  EXPECT_EQ(world.log_lines().back(), "Animator npc: " + file + ": /states/0/clip: unknown clip \"Missing\"");
  // Without a graph these calls and the tick must pass harmlessly and leave the state name empty.
  a.fire("Anything");
  a.play("A");
  world.tick(0.02);
  EXPECT_EQ(a.current_state(), "");
}

TEST_F(AnimatorTest, UnknownParameterNamesAreLoggedOnce) {
  load_figure();
  // Fired twice on purpose: the list below has one line for it.
  animator->fire("Jump");
  animator->fire("Jump");
  animator->set_float("AnyStateToDeath", 1.0f);  // a trigger, not a float
  EXPECT_EQ(animator->get_float("Speed"), 0.0f);
  animator->set_float("Speed", 1.5f);
  EXPECT_EQ(animator->get_float("Speed"), 1.5f);
  const std::vector<std::string> expected{
      "Animator Civilian: no trigger \"Jump\" in anim/civilian.json",
      "Animator Civilian: no float \"AnyStateToDeath\" in anim/civilian.json"};
  // The whole log is compared, so the valid calls on Speed must not add a line, and the order of
  // the two complaints counts.
  EXPECT_EQ(world.log_lines(), expected);
}

TEST_F(AnimatorTest, OperationsAreCallableByName) {
  load_figure();
  EXPECT_TRUE(invoke_operation(*animator, "play", OpArg(std::string("Run"))));
  // play takes effect at once, while fire waits for the next tick, hence the tick before the
  // second check.
  EXPECT_EQ(animator->current_state(), "Run");
  EXPECT_TRUE(invoke_operation(*animator, "fire", OpArg(std::string("RunToWalk"))));
  world.tick(0.02);
  EXPECT_EQ(animator->current_state(), "Walk");
}

}  // namespace
}  // namespace engine
