// The runtime's own contract with tools and tests: flags, report and the data directory between starts.
#include <gtest/gtest.h>

#include "tests/scenario/scenario.h"

using scenario::Scenario;

TEST(RuntimeScenario, AHeadlessRunReportsItsFramesAndTheFirstScene) {
  Scenario s("runtime_basic");
  auto r = s.args({"--frames", "30"}).run();
  ASSERT_EQ(r.exit_code, 0) << r.stderr_text;
  ASSERT_TRUE(r.report.is_object());
  EXPECT_EQ(r.report["frames"], 30);
  EXPECT_EQ(r.report["flow"], "main");
  EXPECT_EQ(r.report["scene_index"], 0);
}

// The second start drops --set-key with the other flags but keeps the data directory, so 750 can
// only come from what the first start saved.
TEST(RuntimeScenario, KeysSetInOneStartAreThereInTheNext) {
  Scenario s("runtime_second_start");
  auto first = s.args({"--frames", "2", "--set-key", "GameEconomy=750"}).run();
  ASSERT_EQ(first.exit_code, 0) << first.stderr_text;
  auto second = s.reset_args().args({"--frames", "2"}).run();
  ASSERT_EQ(second.exit_code, 0) << second.stderr_text;
  EXPECT_EQ(scenario::saved_key(second.report, "GameEconomy"), 750);
}

TEST(RuntimeScenario, BadFlagsEndWithOneLineAndNoReport) {
  struct Case {
    std::vector<std::string> flags;
    // Text that has to appear on stderr, so the message points at the flag or file at fault.
    const char* mentions;
  };
  const Case cases[] = {
      {{"--frames", "many"}, "--frames"},
      {{"--no-such-flag"}, "no-such-flag"},
      {{"--script", "/nonexistent/script.json"}, "script.json"},
  };
  for (const auto& c : cases) {
    Scenario s("runtime_bad_flag");
    auto r = s.args(c.flags).run();
    EXPECT_NE(r.exit_code, 0) << c.mentions;
    EXPECT_NE(r.stderr_text.find(c.mentions), std::string::npos) << r.stderr_text;
    // The report path is passed on these runs as well. The report stays null only if the binary
    // left no file there; a broken file would parse to a discarded value, which is not null.
    EXPECT_TRUE(r.report.is_null()) << c.mentions;
  }
}
