/*
 * Checks how bound keys press the controls on the screen, and how losing focus presses one or
 * calls an operation on it. The fixture loads a small canvas into a world, sets a key in the
 * world's input and lets the bindings apply it, one frame at a time. Results are read from the
 * journal of pointer events, from toggles that a click flips and from the list of controls still
 * held. The tests after the fixture's own feed documents and files to the parser and expect errors
 * that name the place, and they load the shipped bindings too.
 */
#include "app/key_bindings.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "engine/ui/toggle.h"
#include "engine/ui/ui_image.h"
#include "tests/engine/ui/ui_fixture.h"
#include "tests/support/scratch_dir.h"

namespace app {
namespace {

using Lines = std::vector<std::string>;
using nlohmann::json;

// With both anchors and the pivot at zero, offset and size are plain numbers measured from one
// corner of the parent, so overlaps can be worked out from the arguments.
std::string box(int x, int y, int w, int h) {
  return R"({"type": "UiRect", "anchor_min": [0, 0], "anchor_max": [0, 0], "pivot": [0, 0], "offset": [)" +
         std::to_string(x) + ", " + std::to_string(y) + R"(], "size": [)" + std::to_string(w) + ", " +
         std::to_string(h) + "]}";
}

// A parking-style hold control, a pause toggle (a click flips it, which shows a click happened), a pause
// dialog that covers the screen while active, and a locked button.
std::string scene(bool paused) {
  // The pause dialog comes last among the canvas's children, so it is drawn over the others. The
  // order matters to the tests about covered controls.
  return R"([{"name": "Canvas", "components": [{"type": "Canvas"}], "children": [
    {"name": "ParkingBtn", "components": [)" +
         box(1000, 500, 200, 200) + R"(, {"type": "Image"}, {"type": "Probe"},
       {"type": "PointerEvents"}]},
    {"name": "PauseBtn", "components": [)" +
         box(20, 20, 80, 80) + R"(, {"type": "Image"}, {"type": "Probe"},
       {"type": "Toggle", "on": false}]},
    {"name": "LockedBtn", "components": [)" +
         box(200, 20, 80, 80) + R"(, {"type": "Image"},
       {"type": "Button", "interactive": false}]},
    {"name": "PauseDg", "active": )" +
         std::string(paused ? "true" : "false") + R"(, "components": [
       {"type": "Image"}], "children": [
       {"name": "ResumeBtn", "components": [)" +
         box(540, 300, 200, 80) + R"(, {"type": "Image"}, {"type": "Probe"},
          {"type": "Toggle", "on": false}]}]}]}])";
}

// A document that fails to parse marks the test as failed and gives empty bindings, so the result
// is not moved out of an error.
KeyBindings bindings(const json& doc) {
  auto b = KeyBindings::parse(doc, "keys.json");
  EXPECT_TRUE(b) << (b ? "" : b.error().text());
  return b ? std::move(*b) : KeyBindings{};
}

// Space lists a path the scene does not have before a real one. P lists the dialog's button first,
// which is hidden until the dialog is active, so the same key pauses and resumes.
const json kBindings = json::parse(R"({
  "press": [{"key": "Space", "targets": ["Canvas/Missing", "Canvas/ParkingBtn"]},
            {"key": "P", "targets": ["Canvas/PauseDg/ResumeBtn", "Canvas/PauseBtn"]},
            {"key": "M", "targets": ["Canvas/LockedBtn"]}],
  "focus_lost": ["Canvas/PauseBtn"]})");

class Keys : public ::testing::Test {
 protected:
  void load(bool paused) { uitest::load_ok(world, scene(paused)); }
  // One frame boundary with `key` set as given, then the bindings see it as the window runner does.
  void key(engine::Key k, bool down) {
    // Ending the frame first closes the last frame's key changes, so setting a key that is already
    // down counts as holding it. Clearing the journal leaves in it only what this one apply
    // causes.
    world.input().end_frame();
    world.input().set_key(k, down);
    uitest::journal().clear();
    keys.apply(world);
  }
  // The path has to name an object with a Toggle, as neither lookup is checked.
  bool toggle(const char* path) { return world.find(path)->find_component<engine::Toggle>()->is_on(); }

  engine::World world;
  // Held controls are pointers to objects of the world. Declared after it, the bindings are
  // destroyed first.
  KeyBindings keys = bindings(kBindings);
};

TEST_F(Keys, AKeyPressesTheFirstReachableTargetAndReleasesItWhenLetGo) {
  load(false);
  key(engine::Key::Space, true);
  EXPECT_EQ(uitest::journal(), (Lines{"ParkingBtn.down"})) << "the missing first target is passed over";
  ASSERT_EQ(keys.held().size(), 1u);
  EXPECT_EQ(keys.held()[0], world.find("Canvas/ParkingBtn"));
  key(engine::Key::Space, true);
  EXPECT_TRUE(uitest::journal().empty()) << "holding the key is one press";
  key(engine::Key::Space, false);
  EXPECT_EQ(uitest::journal(), (Lines{"ParkingBtn.up"}));
  EXPECT_TRUE(keys.held().empty());

  key(engine::Key::P, true);
  EXPECT_FALSE(toggle("Canvas/PauseBtn")) << "the click comes with the release";
  key(engine::Key::P, false);
  EXPECT_TRUE(toggle("Canvas/PauseBtn"));
}

TEST_F(Keys, ATapShorterThanAFrameStillClicksOnce) {
  load(false);
  // The key helper ends a frame on each call and would spread the tap over two frames, so the
  // input is set by hand here. By the time the bindings look, the key is up again, and only the
  // record of the press within the frame shows the tap.
  world.input().end_frame();
  world.input().set_key(engine::Key::P, true);  // down and up again before the frame runs
  world.input().set_key(engine::Key::P, false);
  keys.apply(world);
  EXPECT_FALSE(toggle("Canvas/PauseBtn")) << "the press lands in the tap's frame";
  key(engine::Key::P, false);
  EXPECT_TRUE(toggle("Canvas/PauseBtn")) << "and the release on the next";
  // A third frame with nothing new: a repeated click would flip the toggle back to off.
  key(engine::Key::P, false);
  EXPECT_TRUE(toggle("Canvas/PauseBtn")) << "one click per tap";
}

TEST_F(Keys, TheTargetDrawnOnTopTakesTheKey) {
  load(true);
  // Both the dialog's button and a control drawn under it (off to the side, so not covered) are reachable.
  EXPECT_EQ(reachable_control(world, {"Canvas/PauseBtn"}), nullptr) << "the full-screen dialog covers it";
  // The dialog's image now lets the pointer through, so the pause button beneath can be reached
  // and two targets compete. Draw order settles it, not the order of the list.
  world.find("Canvas/PauseDg")->find_component<engine::UiImage>()->receives_pointer = false;
  EXPECT_EQ(reachable_control(world, {"Canvas/PauseBtn", "Canvas/PauseDg/ResumeBtn"}),
            world.find("Canvas/PauseDg/ResumeBtn"))
      << "listed second, drawn later";
}

TEST_F(Keys, FocusLossCanCallAnOperationInsteadOfPressing) {
  load(false);
  const json doc = json::parse(R"({"focus_lost": [
      {"target": "Canvas/Missing", "component": "Toggle", "operation": "set_enabled"},
      {"target": "Canvas/PauseDg/ResumeBtn", "component": "Toggle", "operation": "set_enabled"},
      "Canvas/PauseBtn"]})");
  KeyBindings b = bindings(doc);
  // The first entry's target does not exist and the second's sits in an inactive dialog, so the
  // third is pressed. The toggle flips within this one call, with no later frame for a release.
  EXPECT_TRUE(b.focus_lost(world)) << "falls through to the press while the call's target is hidden";
  EXPECT_TRUE(toggle("Canvas/PauseBtn"));
  world.find("Canvas/PauseDg")->set_active(true);
  // The true result must come from the operation: the dialog now covers the pause button, so a
  // press could not have given it.
  EXPECT_TRUE(b.focus_lost(world)) << "the call takes it";
  EXPECT_TRUE(toggle("Canvas/PauseBtn")) << "and the press after it is not made";
}

TEST_F(Keys, CoveredHiddenAndLockedControlsDoNotTakeTheKey) {
  load(true);  // the pause dialog covers the screen
  key(engine::Key::Space, true);
  key(engine::Key::Space, false);
  EXPECT_TRUE(uitest::journal().empty()) << "the dialog lies over the parking button";
  key(engine::Key::P, true);
  key(engine::Key::P, false);
  EXPECT_TRUE(toggle("Canvas/PauseDg/ResumeBtn")) << "the dialog's own button takes the key";
  EXPECT_FALSE(toggle("Canvas/PauseBtn"));
  EXPECT_EQ(reachable_control(world, {"Canvas/LockedBtn"}), nullptr);
  // A control is judged at its centre. The resume button spans 540 to 740 across and 300 to 380
  // down, so on a 1280 by 720 canvas it takes the dialog's centre at 640, 360.
  EXPECT_EQ(reachable_control(world, {"Canvas/PauseBtn", "Canvas/PauseDg"}), nullptr)
      << "the dialog's centre belongs to its button, not to the dialog";
}

TEST_F(Keys, FocusLossPressesTheFocusTargetOnlyWhenATapCouldReachIt) {
  load(false);
  EXPECT_TRUE(keys.focus_lost(world));
  EXPECT_TRUE(toggle("Canvas/PauseBtn"));
  // The toggle does not open the dialog in this scene, so the test shows it by hand.
  world.find("Canvas/PauseDg")->set_active(true);
  EXPECT_FALSE(keys.focus_lost(world)) << "already paused: the dialog covers the pause button";
  EXPECT_TRUE(toggle("Canvas/PauseBtn"));
}

TEST_F(Keys, AReleasedControlThatWentAwayIsForgotten) {
  load(false);
  key(engine::Key::Space, true);
  // Hidden while the key is still down. The release must drop the control from the held list even
  // though no event is sent to it.
  world.find("Canvas/ParkingBtn")->set_active(false);
  key(engine::Key::Space, false);
  EXPECT_TRUE(uitest::journal().empty()) << "no release reaches a hidden control";
  EXPECT_TRUE(keys.held().empty());
}

TEST(KeyBindingsFile, BadDocumentsNameTheFileAndThePlace) {
  struct Case {
    const char* doc;
    const char* expected;
  } cases[] = {
      {R"([])", "keys.json: expected an object"},
      {R"({"presses": []})", "keys.json: /presses: unknown key"},
      {R"({"press": {}})", "keys.json: /press: expected an array"},
      {R"({"press": [{"key": "F13", "targets": []}]})", "keys.json: /press/0/key: not a key name"},
      {R"({"press": [{"key": "P", "targets": "Canvas/P"}]})",
       "keys.json: /press/0/targets: expected an array"},
      {R"({"press": [{"key": "P", "targets": [""]}]})",
       "keys.json: /press/0/targets/0: expected an object path"},
      {R"({"press": [{"key": "P"}]})", "keys.json: /press/0: expected {"},
      {R"({"press": [{"key": "P", "targets": []}, {"key": "P", "targets": []}]})",
       "keys.json: /press/1/key: P is bound twice"},
      {R"({"focus_lost": [3]})", "keys.json: /focus_lost/0: expected an object path"},
      {R"({"focus_lost": [{"target": "UIManager", "operation": "OnFocusLost"}]})",
       "keys.json: /focus_lost/0/component: expected a name"},
  };
  for (const Case& c : cases) {
    auto b = KeyBindings::parse(json::parse(c.doc), "keys.json");
    ASSERT_FALSE(b) << c.doc;
    const std::string error = b.error().text();
    // Searching backwards from position 0 can match only at the start, so the error has to begin
    // with the expected text. Places in it count from 0: the second binding of P is /press/1.
    EXPECT_EQ(error.rfind(c.expected, 0), 0u) << c.doc << " gave: " << error;
  }
  const testsupport::ScratchDir dir("keys");
  ASSERT_FALSE(dir.path().empty());
  std::ofstream(dir / "broken.json") << "{\"press\": [";
  auto broken = KeyBindings::load((dir / "broken.json").string());
  ASSERT_FALSE(broken);
  // Here the text is looked for anywhere, because the path given to load has the scratch folder in
  // front of the file name.
  EXPECT_NE(broken.error().text().find("broken.json: not valid JSON"), std::string::npos)
      << broken.error().text();
  auto absent = KeyBindings::load((dir / "absent.json").string());
  ASSERT_FALSE(absent);
  EXPECT_NE(absent.error().text().find("absent.json: cannot read"), std::string::npos)
      << absent.error().text();
}

TEST(KeyBindingsFile, TheShippedBindingsLoad) {
  auto keys = KeyBindings::load(std::string(MALLCART_ASSET_DIR) + "/config/keys.json");
  EXPECT_TRUE(keys) << (keys ? "" : keys.error().text());
}

}  // namespace
}  // namespace app
