/*
 * Exercises AnimGraph's loading from parsed JSON and from files on disk. The from_json tests start
 * from the small document built by minimal(): one reads it back as indexed states, parameters and
 * transitions, the other breaks it in a single place per case and looks for the message that names
 * that place. The file tests cover text that does not parse and a path that does not exist. The
 * last one loads the civilian graph from the assets and checks the state, trigger and float names
 * against it.
 */
#include "engine/anim/anim_graph.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>

#include "tests/support/scratch_dir.h"

namespace engine {
namespace {

using nlohmann::json;

// A valid document that the tests read or break. The any-state transition stands second and the
// default state is not the first one listed, so neither result can come about merely by keeping
// the order of the JSON.
json minimal() {
  return json::parse(R"({
    "parameters": {"Speed": {"type": "float"}, "Go": {"type": "trigger"}, "Happy": {"type": "bool", "default": true}},
    "clips": {"Stand": {"duration": 1.0, "loop": true, "rotations": {"Head": [[0, 0, 10, 0]]}}},
    "states": [{"name": "A", "clip": "Stand"}, {"name": "B", "clip": "Stand"}],
    "defaultState": "B",
    "transitions": [{"from": "A", "to": "B", "conditions": [{"parameter": "Go"}]},
                    {"from": "*", "to": "A", "conditions": [{"parameter": "Speed", "less": 1}]}]
  })");
}

TEST(AnimGraph, ReadsParametersStatesAndPutsAnyStateTransitionsFirst) {
  const AnimGraphLoad load = AnimGraph::from_json(minimal(), "m.json");
  ASSERT_TRUE(load) << load.error().text();
  const AnimGraph& c = **load;
  EXPECT_EQ(c.default_state, c.find_state("B"));
  ASSERT_EQ(c.transitions.size(), 2u);
  // -1 stands for any state. The "*" transition is number 1 in the JSON and number 0 here, which
  // moves A's own transition to number 1.
  EXPECT_EQ(c.transitions[0].from, -1);
  EXPECT_EQ(c.transitions[0].conditions[0].kind, ConditionKind::Less);
  EXPECT_EQ(c.transitions[1].from, c.find_state("A"));
  // A bool parameter keeps its default in the same float field as the others, so true reads back
  // as 1.
  EXPECT_FLOAT_EQ(c.parameters[static_cast<std::size_t>(c.find_parameter("Happy"))].default_value, 1.0f);
}

// Each case replaces one value and expects a message with the pointer to the fault. The pointers
// follow the order of the document, not the sorted graph: /transitions/1 is the any-state
// transition here.
TEST(AnimGraph, FaultsAreReportedWithFileAndJsonPointer) {
  struct Case {
    const char* what;
    const char* pointer;  // json pointer to patch
    json value;
    // Looked for anywhere in the text, so a case may give only the part that matters.
    const char* expected;
  };
  const std::vector<Case> cases{
      {"unknown clip", "/states/0/clip", "Sit", "m.json: /states/0/clip: unknown clip \"Sit\""},
      {"unknown target", "/transitions/0/to", "C", "m.json: /transitions/0/to: unknown state \"C\""},
      {"unknown parameter", "/transitions/0/conditions/0/parameter", "Stop",
       "/transitions/0/conditions/0/parameter: unknown parameter \"Stop\""},
      {"float needs a comparison", "/transitions/1/conditions/0", json{{"parameter", "Speed"}},
       "/transitions/1/conditions/0: a float condition needs exactly one"},
      {"comparison on a trigger", "/transitions/0/conditions/0", json{{"parameter", "Go"}, {"greater", 1}},
       "need a float parameter"},
      {"keys out of order", "/clips/Stand/rotations/Head", json::parse("[[0.5,0,0,0],[0.2,0,0,0]]"),
       "/clips/Stand/rotations/Head/1/0: key times must increase"},
      {"key outside 0..1", "/clips/Stand/rotations/Head", json::parse("[[1.5,0,0,0]]"), "outside 0..1"},
      {"malformed key", "/clips/Stand/rotations/Head", json::parse("[[0,1,2]]"),
       "expected [t, x, y, z] numbers"},
      {"zero duration", "/clips/Stand/duration", 0, "/clips/Stand/duration: must be greater than 0"},
      {"bad parameter type", "/parameters/Speed/type", "int", "unknown parameter type \"int\""},
      {"unknown default", "/defaultState", "Z", "/defaultState: unknown state \"Z\""},
      {"transition with nothing to wait for", "/transitions/0/conditions", json::array(),
       "a transition needs conditions or an exitTime"},
      {"wrong type", "/states", json::object(), "/states: expected array, got object"},
  };
  for (const Case& c : cases) {
    // A fresh document for each case, so that one fault cannot hide or cause another.
    json doc = minimal();
    doc[json::json_pointer(c.pointer)] = c.value;
    const AnimGraphLoad load = AnimGraph::from_json(doc, "m.json");
    ASSERT_FALSE(load) << c.what;
    const std::string first = load.error().text();
    // The file is checked apart from the text, since several expected strings leave the name out.
    EXPECT_EQ(load.error().file, "m.json") << first;
    EXPECT_NE(first.find(c.expected), std::string::npos) << c.what << ": " << first;
  }
}

TEST(AnimGraph, UnreadableAndInvalidFilesNameTheFile) {
  const testsupport::ScratchDir scratch("anim-graph");
  ASSERT_FALSE(scratch.path().empty());
  const auto& dir = scratch.path();
  const std::string bad = (dir / "bad.json").string();
  // The stream is a temporary: it closes at the end of this statement, so the text is on disk
  // before load_file opens it.
  std::ofstream(bad) << "{\"states\": [";
  const AnimGraphLoad broken = AnimGraph::load_file(bad);
  ASSERT_FALSE(broken);
  ASSERT_EQ(broken.errors().size(), 1u);
  // rfind with position 0 can match only at the start, which makes this a "begins with" check.
  EXPECT_EQ(broken.error().text().rfind(bad + ": invalid JSON at byte", 0), 0u) << broken.error().text();

  // Nothing wrote none.json, so the directory exists and the file does not.
  const AnimGraphLoad missing = AnimGraph::load_file((dir / "none.json").string());
  ASSERT_FALSE(missing);
  ASSERT_EQ(missing.errors().size(), 1u);
  EXPECT_EQ(missing.error().file, (dir / "none.json").string());
  EXPECT_NE(missing.error().text().find("none.json: cannot open"), std::string::npos);
}

// Ties the asset to the names that are looked up in it as strings: renaming a state or trigger in
// civilian.json without changing this list fails here.
TEST(AnimGraph, CivilianControllerHasTheStatesAndTriggersCiviliansUse) {
  const AnimGraphLoad load =
      AnimGraph::load_file(std::string(MALLCART_SOURCE_DIR) + "/assets/anim/civilian.json");
  ASSERT_TRUE(load) << load.error().text();
  const AnimGraph& c = **load;
  EXPECT_GE(c.find_state("CrossPunch"), 0);
  for (const char* trigger : {"AnyStateToDeath", "DeathToWalk", "WalkToPunch", "PunchToRun", "RunToWalk",
                              "IdleToWalk", "WalkToIdle"}) {
    const int p = c.find_parameter(trigger);
    // An unknown name gives a negative index. The test has to stop here, as the cast below would
    // turn -1 into a huge index.
    ASSERT_GE(p, 0) << trigger;
    EXPECT_EQ(c.parameters[static_cast<std::size_t>(p)].type, AnimatorParameterType::Trigger) << trigger;
    // Every trigger is used by some transition, or setting it would do nothing.
    bool used = false;
    // Conditions refer to parameters by index, so p is compared directly with no second lookup by
    // name.
    for (const AnimatorTransition& t : c.transitions)
      for (const TransitionCondition& cond : t.conditions) used = used || cond.parameter == p;
    EXPECT_TRUE(used) << trigger;
  }
  const int speed = c.find_parameter("Speed");
  ASSERT_GE(speed, 0);
  EXPECT_EQ(c.parameters[static_cast<std::size_t>(speed)].type, AnimatorParameterType::Float);
}

}  // namespace
}  // namespace engine
