#include <gtest/gtest.h>

#include "app/cli.h"

namespace {

app::CommandLine parse(std::vector<std::string> args) {
  args.insert(args.begin(), "mallcart");
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  return app::parse_command_line(static_cast<int>(argv.size()), argv.data());
}

TEST(CommandLine, BadFlagsAndValuesExitTwo) {
  const std::vector<std::vector<std::string>> bad = {
      {"--bogus"},          {"--fps", "0"},           {"--frames", "-3"},     {"--level", "16"},
      {"--vehicle", "0"},   {"--set-key", "NoValue"}, {"--set-key", "K=1.5"}, {"--set-key", "K=99999999999"},
      {"--ad-fill", "1.5"}, {"--platform", "toaster"}, {"--frames", "5", "--seconds", "2"},
      {"validate"},         {"--flow", "template", "--level", "13"},
      {"--loop"},           {"--autoplay", "--loop", "--exit-on-result"},
      {"--flow", "template", "--autoplay", "--loop"},
      {"--autoplay", "--loop-to", "3"}, {"--autoplay", "--loop", "--loop-to", "16"},
  };
  for (const auto& args : bad) {
    auto cmd = parse(args);
    EXPECT_EQ(cmd.command, app::CommandLine::Command::Exit) << args[0];
    EXPECT_EQ(cmd.exit_code, 2) << args[0];
  }
}

TEST(CommandLine, ReadsARunAndItsKeys) {
  auto cmd = parse({"--headless", "--frames", "120", "--set-key", "GameEconomy=-5", "--set-key", "Cart_2=1",
                    "--level", "3", "--vehicle", "2", "--ad-fill", "0", "--data-dir", "/tmp/x"});
  ASSERT_EQ(cmd.command, app::CommandLine::Command::Play);
  const auto& o = cmd.options;
  EXPECT_TRUE(o.headless);
  EXPECT_EQ(o.frames, 120);
  EXPECT_EQ(o.level, 3);
  EXPECT_EQ(o.vehicle, 2);
  EXPECT_EQ(o.ad_fill, 0.0);
  ASSERT_EQ(o.set_keys.size(), 2u);
  EXPECT_EQ(o.set_keys[0], (std::pair<std::string, int>{"GameEconomy", -5}));
  EXPECT_EQ(o.data_dir, "/tmp/x");
}

TEST(CommandLine, LoopingAutoplayReadsItsRound) {
  auto whole = parse({"--autoplay", "--loop"});
  ASSERT_EQ(whole.command, app::CommandLine::Command::Play);
  EXPECT_TRUE(whole.options.loop);
  EXPECT_FALSE(whole.options.loop_to);
  auto short_round = parse({"--autoplay", "--loop", "--loop-to", "3"});
  ASSERT_EQ(short_round.command, app::CommandLine::Command::Play);
  EXPECT_EQ(short_round.options.loop_to, 3);
}

TEST(CommandLine, FlowIsAnySceneListInTheAssetsFlowsFolder) {
  for (const char* flow : {"main", "template", "fixture"}) {
    auto cmd = parse({"--flow", flow});
    EXPECT_EQ(cmd.command, app::CommandLine::Command::Play) << flow;
    EXPECT_EQ(cmd.options.flow, flow);
  }
  testing::internal::CaptureStderr();
  for (const char* flow : {"nosuchflow", "../flows/main", "main.json", ""}) {
    auto cmd = parse({"--flow", flow});
    EXPECT_EQ(cmd.command, app::CommandLine::Command::Exit) << flow;
    EXPECT_EQ(cmd.exit_code, 2) << flow;
  }
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find("--flow nosuchflow: no flow file "), std::string::npos) << err;
  EXPECT_NE(err.find("flows/nosuchflow.json (flows:"), std::string::npos) << err;
  EXPECT_NE(err.find(" main"), std::string::npos) << err;
}

TEST(CommandLine, DefaultDataDirFollowsXdg) {
  setenv("XDG_DATA_HOME", "/tmp/xdg", 1);
  EXPECT_EQ(app::default_data_dir(), "/tmp/xdg/mallcart");
  unsetenv("XDG_DATA_HOME");
  setenv("HOME", "/home/player", 1);
  EXPECT_EQ(app::default_data_dir(), "/home/player/.local/share/mallcart");
}

}  // namespace
