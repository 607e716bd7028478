/*
 * Checks how the query part of a page address turns into command line options for the game. Known
 * names with plain values become arguments, and what is refused is listed apart without stopping
 * the rest. The last test goes a step further: the arguments pass through the command line parser,
 * and when that refuses them the game starts with none, with a line logged for what was dropped.
 */
#include "app/page_query.h"

#include <gtest/gtest.h>

namespace {

using Args = std::vector<std::string>;

TEST(PageQuery, KnownOptionsBecomeCommandLineOptions) {
  // A repeated option keeps its first place and takes its last value, so level 2, vehicle 3, level
  // 5 gives level 5 ahead of vehicle 3. Percent codes are decoded in names and values alike.
  const struct {
    const char* query;
    Args args;
  } cases[] = {
      {"?autoplay&level=1", {"--autoplay", "--level", "1"}},
      {"autoplay&level=1", {"--autoplay", "--level", "1"}},
      {"", {}},
      {"?", {}},
      {"?&&level=2&", {"--level", "2"}},
      {"?level=2&vehicle=3&level=5", {"--level", "5", "--vehicle", "3"}},  // a repeat replaces
      {"?flow=template&autoplay=", {"--flow", "template", "--autoplay"}},
      {"?l%65vel=%34", {"--level", "4"}},
      {"?autoplay&loop&loop-to=3&platform=android",
       {"--autoplay", "--loop", "--loop-to", "3", "--platform", "android"}},
  };
  for (const auto& c : cases) {
    const app::PageArguments page = app::arguments_from_query(c.query);
    EXPECT_EQ(page.args, c.args) << c.query;
    // The message after the check is built only when the check fails, so front is not called on an
    // empty list.
    EXPECT_TRUE(page.ignored.empty()) << c.query << ": " << page.ignored.front();
  }
}

// A link from anyone: nothing that names a file or a folder, writes keys or sneaks in a second option.
TEST(PageQuery, UnknownOptionsPathsAndUnplainValuesAreLeftOut) {
  // Each query holds a single option, so exactly one entry must be ignored. Besides unknown names
  // the list has values that are missing, not wanted, badly encoded or not plain once decoded.
  const char* refused[] = {
      "?data-dir=/tmp",
      "?assets=.",
      "?script=%2Fetc%2Fpasswd",
      "?report=out.json",
      "?set-key=UnlockLevels=15",
      "?screenshot=a.png",
      "?record=x",
      "?headless",
      "?flow=../../etc",
      "?flow=a%2Fb",
      "?level=1%20--data-dir",
      "?level=",
      "?level",
      "?autoplay=0",
      "?level=%zz",
      "?%41utoplay%",
      "?utm_source=mail",
      "?--autoplay",
      "?level=--data-dir",
      "?level=\xff",
  };
  for (const char* query : refused) {
    const app::PageArguments page = app::arguments_from_query(query);
    EXPECT_TRUE(page.args.empty()) << query << " gave " << page.args.front();
    EXPECT_EQ(page.ignored.size(), 1u) << query;
  }
  // The rest of the address still counts.
  const app::PageArguments mixed = app::arguments_from_query("?utm_source=x&autoplay&data-dir=/");
  EXPECT_EQ(mixed.args, Args{"--autoplay"});
  EXPECT_EQ(mixed.ignored.size(), 2u);
}

TEST(PageQuery, ARunStartsFromTheQueryOrWithoutOptionsWhenTheyAreRefused) {
  std::vector<std::string> lines;
  const auto log = [&lines](std::string line) { lines.push_back(std::move(line)); };
  app::CommandLine cmd = app::page_command_line("?autoplay&level=3", log);
  ASSERT_EQ(cmd.command, app::CommandLine::Command::Play);
  EXPECT_TRUE(cmd.options.autoplay);
  EXPECT_EQ(cmd.options.level, 3);
  EXPECT_TRUE(lines.empty());

  // Level 16 is a plain word the command line refuses: the game still starts, at its menu.
  cmd = app::page_command_line("?autoplay&level=16&where=x", log);
  ASSERT_EQ(cmd.command, app::CommandLine::Command::Play);
  // Autoplay alone would be accepted, but it came with the refused level, and the options are
  // dropped together.
  EXPECT_FALSE(cmd.options.autoplay);
  EXPECT_FALSE(cmd.options.level);
  // One line is for the name the query refused, the other for the options the command line
  // refused, in that order.
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_NE(lines[0].find("\"where\""), std::string::npos) << lines[0];
  EXPECT_NE(lines[1].find("starting without them"), std::string::npos) << lines[1];
}

}  // namespace
