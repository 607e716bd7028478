/*
 * Presses buttons and toggles in scenes loaded from JSON and checks the calls bound to them. A
 * press runs the calls listed under on_click or on_change; Probe components write the ones they
 * receive to a shared journal, which the tests compare as text, order included. Calls that cannot
 * be bound are tested apart, as load or validation errors that give the JSON pointer of the bad
 * value.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <unistd.h>

#include "engine/ui/button.h"
#include "engine/ui/toggle.h"
#include "engine/ui/ui_query.h"
#include "tests/support/scratch_dir.h"
#include "ui_fixture.h"

namespace {

using Lines = std::vector<std::string>;

// Locked refuses a press by its own interactive flag and Inner by its inactive parent, while Off
// is an ordinary button until a test disables it. The Sound binding gives no argument, which
// leaves room for the toggle to pass its new state.
const char* kMenu = R"([
  {"name": "Target", "components": [{"type": "Probe"}]},
  {"name": "Popup", "active": false},
  {"name": "Canvas", "components": [{"type": "Canvas"}], "children": [
    {"name": "Play", "components": [{"type": "Image"}, {"type": "Button", "on_click": [
      {"target": "Target", "component": "Probe", "operation": "Count", "argument": 3},
      {"target": "Target", "component": "Probe", "operation": "Say", "argument": "GamePlay"},
      {"target": "Target", "component": "Probe", "operation": "Level", "argument": 0.5},
      {"target": "Target", "component": "Probe", "operation": "Flag", "argument": true},
      {"target": "Target", "component": "Probe", "operation": "Ping"},
      {"target": "Popup", "component": "object", "operation": "set_active", "argument": true}]}]},
    {"name": "Locked", "components": [{"type": "Image"}, {"type": "Button", "interactive": false, "on_click": [
      {"target": "Target", "component": "Probe", "operation": "Ping"}]}]},
    {"name": "Off", "components": [{"type": "Image"}, {"type": "Button", "on_click": [
      {"target": "Target", "component": "Probe", "operation": "Ping"}]}]},
    {"name": "Hidden", "active": false, "children": [
      {"name": "Inner", "components": [{"type": "Image"}, {"type": "Button", "on_click": [
        {"target": "Target", "component": "Probe", "operation": "Ping"}]}]}]},
    {"name": "Label", "components": [{"type": "Text"}]},
    {"name": "Sound", "components": [{"type": "Image"}, {"type": "Toggle", "on": true, "on_change": [
      {"target": "Target", "component": "Probe", "operation": "Flag"}]}]}]}
])";

TEST(ButtonPress, ByPathRunsTheBoundCallsInOrderWithTheirArguments) {
  engine::World world;
  uitest::load_ok(world, kMenu);
  EXPECT_TRUE(engine::press_by_path(world, "Canvas/Play"));
  EXPECT_EQ(uitest::journal(), (Lines{"Target.Count 3", "Target.Say GamePlay", "Target.Level 0.500000",
                                      "Target.Flag true", "Target.Ping"}));
  // The sixth call goes to the object itself rather than to a Probe, so it leaves no journal line
  // and shows only in Popup's flag.
  EXPECT_TRUE(world.find("Popup")->active_flag());
}

TEST(ButtonPress, NothingHappensForButtonsThatCannotBePressed) {
  engine::World world;
  uitest::load_ok(world, kMenu);
  engine::find_button(world, "Canvas/Off")->set_enabled(false);
  for (const char* path : {"Canvas/Locked", "Canvas/Off", "Canvas/Hidden/Inner", "Canvas/Label", "Canvas/Nope"}) {
    EXPECT_FALSE(engine::press_by_path(world, path)) << path;
    // Where a button is found, press() is called on it directly as well, so that the refusal does
    // not hang on the path lookup alone.
    if (auto* b = engine::find_button(world, path)) {
      EXPECT_FALSE(b->press()) << path;
    }
  }
  EXPECT_TRUE(uitest::journal().empty()) << uitest::journal().front();
  // The same button works once the reason is gone.
  engine::find_button(world, "Canvas/Locked")->interactive = true;
  // Inner was never switched off itself, so activating its parent is enough to make it pressable.
  world.find("Canvas/Hidden")->set_active(true);
  EXPECT_TRUE(engine::press_by_path(world, "Canvas/Locked"));
  EXPECT_TRUE(engine::press_by_path(world, "Canvas/Hidden/Inner"));
  EXPECT_EQ(uitest::journal(), (Lines{"Target.Ping", "Target.Ping"}));
}

TEST(ButtonPress, ACallWhoseTargetWentAwayIsLoggedAndTheRestStillRun) {
  engine::World world;
  uitest::load_ok(world, R"([
    {"name": "Gone", "components": [{"type": "Probe"}]},
    {"name": "Stays", "components": [{"type": "Probe"}]},
    {"name": "B", "components": [{"type": "Button", "on_click": [
      {"target": "Gone", "component": "Probe", "operation": "Ping"},
      {"target": "Stays", "component": "Probe", "operation": "Ping"}]}]}])");
  // No tick follows the destroy, so the binding must see its target as gone at once. The press
  // still counts as done: it returns true though its first call could not run.
  world.destroy(*world.find("Gone"));
  EXPECT_TRUE(engine::press_by_path(world, "B"));
  EXPECT_EQ(uitest::journal(), (Lines{"Stays.Ping"}));
  EXPECT_EQ(world.log_lines().back(), "interface call Probe.Ping: its target is gone");
}

TEST(TogglePress, FlipsAndPassesTheNewState) {
  engine::World world;
  uitest::load_ok(world, kMenu);
  EXPECT_TRUE(engine::press_by_path(world, "Canvas/Sound"));
  EXPECT_FALSE(world.find("Canvas/Sound")->find_component<engine::Toggle>()->is_on());
  EXPECT_TRUE(engine::press_by_path(world, "Canvas/Sound"));
  // Sound starts on, so the first press passes false and the second true.
  EXPECT_EQ(uitest::journal(), (Lines{"Target.Flag false", "Target.Flag true"}));
}

TEST(ButtonBinding, BrokenBindingsAreSceneErrorsWithTheirPlace) {
  struct Case {
    const char* call;
    // Matched as a substring, so a case may leave out the file name and the front of the pointer.
    const char* expected;
  };
  const Case cases[] = {
      {R"({"target": "Nobody", "component": "Probe", "operation": "Ping"})",
       "ui_scene.json: /objects/1/components/0/on_click/0/target: reference to \"Nobody\": no such object"},
      {R"({"target": "T", "component": "Button", "operation": "Ping"})",
       "/on_click/0/target: reference to \"T\": object has no Button component"},
      {R"({"target": "T", "component": "Probe", "operation": "Pong"})",
       "/on_click/0/target: reference to \"T\": Probe has no operation \"Pong\""},
      {R"({"target": "T", "component": "object", "operation": "Destroy"})",
       "object has no operation \"Destroy\" (only set_active)"},
      {R"({"target": "T", "component": "Probe"})", "/on_click/0: missing \"operation\""},
      {R"({"target": "T", "component": "Probe", "operation": "Ping", "argument": [1]})",
       "/on_click/0: \"argument\" must be a boolean, number, string or null, got array"},
      {R"({"target": "T", "component": "Probe", "operation": "Ping", "args": 1})",
       "/on_click/0: unknown key \"args\" of a call"},
      {R"("T.Ping")", "/on_click/0: expected a call"},
  };
  for (const Case& c : cases) {
    engine::World world;
    // The call is spliced in as the sole element of B's on_click, hence on_click/0 in the expected
    // texts; B is the second root object, hence /objects/1.
    auto errors = uitest::load(world, std::string(R"([{"name": "T", "components": [{"type": "Probe"}]},
        {"name": "B", "components": [{"type": "Button", "on_click": [)") +
                                          c.call + "]}]}]");
    // One fault must give one error, and errors[0] below relies on there being one.
    ASSERT_EQ(errors.size(), 1u) << c.call;
    EXPECT_NE(errors[0].find(c.expected), std::string::npos) << errors[0];
    EXPECT_EQ(world.find("B"), nullptr) << "a broken scene creates nothing";
  }
}

TEST(ButtonBinding, ValidatingAFileNamesTheFileAndPointer) {
  uitest::register_components();
  namespace fs = std::filesystem;
  const testsupport::ScratchDir scratch("ui-button");
  // With an empty path the file below would land in the current directory.
  ASSERT_FALSE(scratch.path().empty());
  const fs::path& dir = scratch.path();
  fs::path file = dir / "menu.json";
  // The unnamed stream is destroyed at the end of this statement, which flushes and closes the
  // file before the validator opens it.
  std::ofstream(file) << R"({"objects": [{"name": "Canvas", "components": [{"type": "Canvas"}], "children": [
      {"name": "Play", "components": [{"type": "Button", "on_click": [
        {"target": "Canvas/Missing", "component": "Probe", "operation": "Ping"}]}]}]}]})";
  auto errors = engine::error_lines(engine::validate_scene_file(file.string(), dir.string()));
  ASSERT_EQ(errors.size(), 1u);
  // Compared whole, unlike the substring match above: the message starts with the path as it was
  // passed in.
  EXPECT_EQ(errors[0],
            file.string() +
                ": /objects/0/children/0/components/0/on_click/0/target: reference to \"Canvas/Missing\": "
                "no such object");
}

}  // namespace
