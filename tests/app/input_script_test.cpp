/*
 * Checks that a script of input steps, written as JSON, is either refused with an error naming the
 * place or plays its steps into a world's input. Parsing gives a result that must hold a script
 * before anything is applied. Each call of apply then passes a frame number and a time in seconds,
 * runs the steps that are due in their order and stops at one that has to wait. The script keeps
 * its place between calls, so the tests move frame and time forward and look at the input, the log
 * or the screenshot list after a call.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "app/input_script.h"
#include "engine/scene/world.h"
#include "tests/support/scratch_dir.h"

namespace {

// The text must be valid JSON, since the library's own parse throws on a syntax error before the
// script is reached. The second argument is the name that errors start with.
engine::Result<app::InputScript> parse(const char* text) {
  return app::InputScript::parse(nlohmann::json::parse(text), "script.json");
}

// Gives an empty text for a good script, so a case that is wrongly accepted fails its checks
// instead of reading an error that is not there.
std::string error_text(const engine::Result<app::InputScript>& script) {
  return script ? std::string() : script.error().text();
}

TEST(InputScript, RejectsBadStepsNamingTheFileAndStep) {
  struct Case {
    const char* text;
    const char* expected;
  };
  const Case cases[] = {
      {R"({"press": "x"})", "script.json: /: expected an array"},
      {R"([{"frame": 1, "press": 5}])", "script.json: /0: \"press\" expects an object path"},
      {R"([{"frame": 1, "key_down": "F13"}])", "script.json: /0: \"key_down\" expects a key name"},
      {R"([{"frame": 1}])", "script.json: /0: each step takes exactly one action"},
      {R"([{"frame": 1, "back": true, "press": "a"}])", "each step takes exactly one action"},
      {R"([{"frame": 1, "time": 2, "back": true}])", "script.json: /0: give at most one of"},
      {R"([{"time": -1, "back": true}])", "script.json: /0/time: expected seconds >= 0"},
      {R"([{"back": true}, {"frame": 1, "jump": true}])", "script.json: /1: unknown key \"jump\""},
      {R"([{"drive": {"throttle": "full"}}])", "\"drive\" takes numbers"},
      // Read only when the step runs: a text here used to throw out of the frame loop.
      {R"([{"axis": {"steer": "left"}}])", "script.json: /0: \"axis\" expects a number for \"steer\""},
      {R"([{"back": false}])", "script.json: /0: \"back\" expects true"},
      // A screenshot goes beside the script and nowhere else.
      {R"([{"screenshot": "../menu.png"}])",
       "script.json: /0: \"screenshot\" expects a file name ending in .png"},
      {R"([{"screenshot": "/tmp/menu.png"}])", "\"screenshot\" expects a file name"},
      {R"([{"screenshot": "menu.txt"}])", "\"screenshot\" expects a file name"},
  };
  for (const Case& c : cases) {
    auto script = parse(c.text);
    const std::string error = error_text(script);
    EXPECT_FALSE(script) << c.text;
    EXPECT_NE(error.find(c.expected), std::string::npos) << c.text << " gave: " << error;
  }
}

// A script file that is not a script gives one line naming the file and the byte or step.
TEST(InputScript, ScreenshotStepsAreTakenOnceBesideTheScript) {
  auto script = app::InputScript::parse(
      nlohmann::json::parse(
          R"([{"screenshot": "menu.png"}, {"back": true}, {"frame": 3, "screenshot": "b.png"}])"),
      "/some/dir/script.json");
  ASSERT_TRUE(script) << error_text(script);
  engine::World world;
  // The back step is already due, but a screenshot ends the call, so it waits for frame 2.
  script->apply(world, 1, 0.0, nullptr);
  EXPECT_EQ(script->take_screenshots(), std::vector<std::string>{"/some/dir/menu.png"});
  EXPECT_FALSE(world.input().back_pressed()) << "the picture shows the frame before the next step";
  EXPECT_TRUE(script->take_screenshots().empty()) << "each once";
  script->apply(world, 2, 0.02, nullptr);
  EXPECT_TRUE(world.input().back_pressed());
  script->apply(world, 3, 0.04, nullptr);
  EXPECT_EQ(script->take_screenshots(), std::vector<std::string>{"/some/dir/b.png"});
}

TEST(InputScript, LoadingABrokenFileNamesTheFileAndThePlace) {
  struct Case {
    std::string text;
    const char* expected;
  };
  // Byte positions count from 1. In the first case the second comma is byte 17. In the nested case
  // 27 bytes come before the run of brackets, and the outer array and object are levels 1 and 2,
  // so byte 28 opens level 3 and byte 282 opens level 257, the first one too deep.
  const Case cases[] = {
      {R"([{"back": true},,])", "script.json: not valid JSON at byte 17"},
      // Copying a step recurses once per level, so a file nested thousands deep used to overflow the stack.
      {R"([{"back": true, "comment": )" + std::string(20000, '[') + std::string(20000, ']') + "}]",
       "script.json: nested deeper than 256 levels at byte 282"},
      {R"([{"frame": 1, "ju\nmp": true}])", "script.json: /0: unknown key \"ju\\x0amp\""},
      // Too large for a double: the parser throws something other than a syntax error for it.
      {R"([{"time": 1e400, "back": true}])", "script.json: not valid JSON: "},
  };
  testsupport::ScratchDir dir("input-script");
  ASSERT_FALSE(dir.path().empty());
  const std::string path = (dir / "script.json").string();
  for (const Case& c : cases) {
    // Each case overwrites the same file. Binary mode keeps the bytes as written, so the positions
    // in the errors hold.
    std::ofstream(path, std::ios::binary | std::ios::trunc) << c.text;
    auto script = app::InputScript::load(path);
    const std::string error = error_text(script);
    EXPECT_FALSE(script) << c.expected;
    EXPECT_TRUE(error.starts_with(path + ": ")) << error;
    EXPECT_NE(error.find(c.expected), std::string::npos) << error;
    // The key with a line break in it is the case that could break this: the error writes the
    // break as \x0a.
    EXPECT_EQ(error.find('\n'), std::string::npos) << error;
  }
}

TEST(InputScript, StepsRunInOrderAndWaitForObjects) {
  auto script = parse(R"([
      {"frame": 2, "key_down": "W"},
      {"wait_active": "Dialog"},
      {"after": 0.5, "key_up": "W"},
      {"drive": {"throttle": 1, "steer": -1, "seconds": 1}}])");
  ASSERT_TRUE(script) << error_text(script);
  engine::World world;
  // Frame number and time are passed separately, so a test can let a second go by within a single
  // frame.
  auto run = [&](std::uint64_t frame, double t) { script->apply(world, frame, t, nullptr); };
  run(1, 0.0);
  EXPECT_FALSE(world.input().key(engine::Key::W));
  run(2, 0.1);
  EXPECT_TRUE(world.input().key(engine::Key::W));
  run(3, 0.2);
  world.create_object("Dialog");
  run(4, 1.0);  // the wait ends here; the key_up is due 0.5 s later
  EXPECT_TRUE(world.input().key(engine::Key::W));
  // The wait ended at 1.0, so the key_up is due at 1.0 + 0.5 = 1.5. The drive step has no delay of
  // its own and starts in the same call.
  run(5, 1.5);
  EXPECT_FALSE(world.input().key(engine::Key::W));
  EXPECT_FLOAT_EQ(world.input().axis("throttle"), 1.0f);
  EXPECT_FLOAT_EQ(world.input().axis("steer"), -1.0f);
  // The drive began at 1.5 and lasts 1 second, so by 2.6 it is over and the axes are back at zero.
  run(6, 2.6);
  EXPECT_FLOAT_EQ(world.input().axis("throttle"), 0.0f) << "drive input ends after its seconds";
  EXPECT_TRUE(script->finished());
}

TEST(InputScript, AWaitThatTimesOutIsLoggedAndTheScriptGoesOn) {
  auto script = parse(R"([{"wait_active": "Never", "timeout": 1}, {"back": true}])");
  ASSERT_TRUE(script);
  engine::World world;
  script->apply(world, 1, 0.0, nullptr);
  script->apply(world, 2, 0.5, nullptr);
  EXPECT_FALSE(script->finished());
  // The wait began at 0.0 with a limit of 1 second: 0.5 is still inside it and 1.1 is past it. The
  // back step runs in the same call, which is why the script is finished at once.
  script->apply(world, 3, 1.1, nullptr);
  EXPECT_TRUE(script->finished());
  EXPECT_TRUE(script->timed_out());
  ASSERT_FALSE(world.log_lines().empty());
  EXPECT_NE(world.log_lines().back().find("timed out waiting for Never"), std::string::npos);
}

}  // namespace
