/*
 * Feeds whole command lines to the parser and checks the Result that comes back: an error with a
 * place and a one-line message, or a command with its options. The parse helper stands in for
 * main, so each test lists only the arguments after the program name. Tests assert on the Result
 * before they read its value or its error, because only one of the two is there. Some rows need
 * the asset folder's flow files, and the last test goes through environment variables instead of
 * arguments.
 */
#include <gtest/gtest.h>

#include "app/cli.h"

namespace {

// The argv pointers lead into the strings of args, which is taken by value and so lives until the
// parser has returned. No null pointer follows the last argument, so argc alone marks the end.
engine::Result<app::CommandLine> parse(std::vector<std::string> args) {
  // The program name has to go in before any pointer is taken: inserting moves the strings, and a
  // short string keeps its characters inside itself.
  args.insert(args.begin(), "mallcart");
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  return app::parse_command_line(static_cast<int>(argv.size()), argv.data());
}

// The place is the flag the line is about, so a script's author sees which one to fix; lines about the
// command line as a whole (an unknown or missing argument, two flags that exclude each other) have none.
TEST(CommandLine, BadFlagsAndValuesAreErrorsNamingTheFlag) {
  struct Row {
    std::vector<std::string> args;
    std::string place;
  };
  // Some rows hold values that are fine alone and fail only together, such as --frames 5 with
  // --seconds 2, or --loop-to 3 without --loop. NaN has a row because it fails every ordered
  // comparison, so a range check written as two "outside" tests would let it through.
  const std::vector<Row> bad = {
      {{"--bogus"}, ""},
      {{"--fps", "0"}, "--fps"},
      {{"--frames", "-3"}, "--frames"},
      {{"--level", "16"}, "--level"},
      {{"--vehicle", "0"}, "--vehicle"},
      {{"--set-key", "NoValue"}, "--set-key"},
      {{"--set-key", "K=1.5"}, "--set-key K=1.5"},
      {{"--set-key", "K=99999999999"}, "--set-key K=99999999999"},
      {{"--ad-fill", "1.5"}, "--ad-fill"},
      {{"--platform", "toaster"}, "--platform"},
      {{"--frames", "5", "--seconds", "2"}, ""},
      {{"validate"}, ""},
      {{"--flow", "template", "--level", "13"}, "--level"},
      {{"--data-dir", ""}, "--data-dir"},
      {{"--loop"}, ""},
      {{"--autoplay", "--loop", "--exit-on-result"}, ""},
      {{"--flow", "template", "--autoplay", "--loop"}, "--loop"},
      {{"--autoplay", "--loop-to", "3"}, ""},
      {{"--autoplay", "--loop", "--loop-to", "16"}, "--loop-to"},
      {{"--render-scale", "0.2"}, "--render-scale"},
      {{"--render-scale", "1.5"}, "--render-scale"},
      {{"--render-scale", "half"}, "--render-scale"},
      {{"--render-scale", "nan"}, "--render-scale"},
  };
  for (const auto& row : bad) {
    const auto cmd = parse(row.args);
    ASSERT_FALSE(cmd) << row.args[0];
    const engine::Error& e = cmd.error();
    EXPECT_EQ(e.file, "") << e.text();
    EXPECT_EQ(e.place, row.place) << e.text();
    EXPECT_FALSE(e.message.empty()) << e.text();
    // An error has to fit on one line, whatever the argument was.
    EXPECT_EQ(e.text().find('\n'), std::string::npos) << e.text();
  }
  EXPECT_EQ(parse({"--set-key", "K=1.5"}).error().text(),
            "--set-key K=1.5: the value must be a 32-bit integer");
  EXPECT_EQ(parse({"--fps", "0"}).error().text(), "--fps: must be at least 1, got 0");
}

TEST(CommandLine, HelpIsNotAnError) {
  // The help text goes to standard output, so it is captured around the call to keep it out of the
  // test log and to search it.
  testing::internal::CaptureStdout();
  const auto cmd = parse({"--help"});
  const std::string out = testing::internal::GetCapturedStdout();
  ASSERT_TRUE(cmd);
  EXPECT_EQ(cmd->command, app::CommandLine::Command::Exit);
  EXPECT_NE(out.find("--headless"), std::string::npos) << out;
}

TEST(CommandLine, ReadsARunAndItsKeys) {
  auto cmd = parse({"--headless", "--frames", "120", "--set-key", "GameEconomy=-5", "--set-key", "Cart_2=1",
                    "--level", "3", "--vehicle", "2", "--ad-fill", "0", "--data-dir", "/tmp/x"});
  ASSERT_TRUE(cmd) << cmd.error().text();
  ASSERT_EQ(cmd->command, app::CommandLine::Command::Play);
  const auto& o = cmd->options;
  EXPECT_TRUE(o.headless);
  EXPECT_EQ(o.frames, 120);
  EXPECT_EQ(o.level, 3);
  EXPECT_EQ(o.vehicle, 2);
  EXPECT_EQ(o.ad_fill, 0.0);
  ASSERT_EQ(o.set_keys.size(), 2u);
  // The value after the equals sign may be negative, and the pairs keep the order of the command
  // line.
  EXPECT_EQ(o.set_keys[0], (std::pair<std::string, int>{"GameEconomy", -5}));
  EXPECT_EQ(o.data_dir, "/tmp/x");
}

// Two fields tell three cases apart: a number sets render_scale, "auto" sets only the flag, and no
// flag at all leaves both unset.
TEST(CommandLine, RenderScaleIsAFractionOrAuto) {
  auto fixed = parse({"--render-scale", "0.5"});
  ASSERT_TRUE(fixed) << fixed.error().text();
  EXPECT_EQ(fixed->options.render_scale, 0.5f);
  EXPECT_FALSE(fixed->options.render_scale_auto);
  auto automatic = parse({"--render-scale", "auto"});
  ASSERT_TRUE(automatic) << automatic.error().text();
  EXPECT_TRUE(automatic->options.render_scale_auto);
  EXPECT_FALSE(automatic->options.render_scale);
  auto unset = parse({});
  ASSERT_TRUE(unset) << unset.error().text();
  EXPECT_FALSE(unset->options.render_scale_auto);
  EXPECT_FALSE(unset->options.render_scale);
}

TEST(CommandLine, LoopingAutoplayReadsItsRound) {
  auto whole = parse({"--autoplay", "--loop"});
  ASSERT_TRUE(whole) << whole.error().text();
  ASSERT_EQ(whole->command, app::CommandLine::Command::Play);
  EXPECT_TRUE(whole->options.loop);
  // Without --loop-to the option stays unset, which is how a whole round differs from a shortened
  // one.
  EXPECT_FALSE(whole->options.loop_to);
  auto short_round = parse({"--autoplay", "--loop", "--loop-to", "3"});
  ASSERT_TRUE(short_round) << short_round.error().text();
  ASSERT_EQ(short_round->command, app::CommandLine::Command::Play);
  EXPECT_EQ(short_round->options.loop_to, 3);
}

TEST(CommandLine, FlowIsAnySceneListInTheAssetsFlowsFolder) {
  for (const char* flow : {"main", "template", "fixture"}) {
    auto cmd = parse({"--flow", flow});
    ASSERT_TRUE(cmd) << cmd.error().text();
    EXPECT_EQ(cmd->command, app::CommandLine::Command::Play) << flow;
    EXPECT_EQ(cmd->options.flow, flow);
  }
  // The flag takes a bare name. "../flows/main" is refused although it would lead back to the same
  // folder, and "main.json" because the extension is added to the name.
  for (const char* flow : {"nosuchflow", "../flows/main", "main.json", ""}) {
    auto cmd = parse({"--flow", flow});
    ASSERT_FALSE(cmd) << flow;
    EXPECT_EQ(cmd.error().place, std::string("--flow ") + flow);
  }
  const std::string err = parse({"--flow", "nosuchflow"}).error().text();
  // rfind with position 0 matches only at the start, so this checks the prefix of the message.
  EXPECT_EQ(err.rfind("--flow nosuchflow: no flow file ", 0), 0u) << err;
  EXPECT_NE(err.find("flows/nosuchflow.json (flows:"), std::string::npos) << err;
  EXPECT_NE(err.find(" main"), std::string::npos) << err;
}

// XDG_DATA_HOME wins when it is set; HOME counts only once that variable is gone, with
// .local/share put in between.
TEST(CommandLine, DefaultDataDirFollowsXdg) {
  setenv("XDG_DATA_HOME", "/tmp/xdg", 1);
  EXPECT_EQ(app::default_data_dir(), "/tmp/xdg/mallcart");
  unsetenv("XDG_DATA_HOME");
  setenv("HOME", "/home/player", 1);
  EXPECT_EQ(app::default_data_dir(), "/home/player/.local/share/mallcart");
}

}  // namespace
