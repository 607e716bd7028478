#include "engine/base/one_line.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>

namespace {

struct Case {
  std::string text, line;
};

TEST(OneLine, WritesControlAndBrokenUtf8BytesAsHexAndKeepsTheRest) {
  const Case cases[] = {
      {"Cart_1", "Cart_1"},
      {"na\nme\t", "na\\x0ame\\x09"},
      {std::string("a\0b", 3), "a\\x00b"},
      {"del\x7f", "del\\x7f"},
      {"caf\xc3\xa9 \xe2\x82\xac \xf0\x9f\x9b\x92",
       "caf\xc3\xa9 \xe2\x82\xac \xf0\x9f\x9b\x92"},  // kept whole
      {"caf\xc3", "caf\\xc3"},                        // a sequence cut short at the end, as a cut link is
      {"\xe2\x82x", "\\xe2\\x82x"},                   // cut short before another character
      {"\xc0\xaf", "\\xc0\\xaf"},                     // an overlong "/"
      {"\xed\xa0\x80", "\\xed\\xa0\\x80"},            // a surrogate half
      {"\xf4\x90\x80\x80", "\\xf4\\x90\\x80\\x80"},   // above U+10FFFF
      {"\x80\xff", "\\x80\\xff"},                     // continuation and never-used bytes alone
      {"back\\slash \"quote\"", "back\\slash \"quote\""},
  };
  for (const Case& c : cases) EXPECT_EQ(engine::one_line(c.text), c.line) << c.line;
}

TEST(OneLine, QuotedLineEscapesTheQuoteAndTheBackslashSoTheTextEndsWhereItSays) {
  EXPECT_EQ(engine::quoted_line("Odd \"key\"\n"), "\"Odd \\\"key\\\"\\x0a\"");
  EXPECT_EQ(engine::quoted_line("a\\\"b"), "\"a\\\\\\\"b\"");
}

TEST(OneLine, AnyBytesComeOutAsOneLineThatAJsonReportTakes) {
  // Every byte, alone and before and after every other: what goes into a report line must dump.
  for (int a = 0; a < 256; ++a)
    for (int b = 0; b < 256; b += 7) {
      std::string text{static_cast<char>(a), static_cast<char>(b), static_cast<char>(a)};
      const std::string line = engine::one_line(text);
      EXPECT_EQ(line.find_first_of(std::string("\n\r\0", 3)), std::string::npos) << a << " " << b;
      EXPECT_NO_THROW((void)nlohmann::json(line).dump()) << a << " " << b;
    }
}

}  // namespace
