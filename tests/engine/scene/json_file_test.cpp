// The data-file reader's errors: the file, and as the place the JSON pointer of a repeated key.
#include "engine/scene/json_file.h"

#include <gtest/gtest.h>

#include "tests/support/scratch_dir.h"

namespace {

TEST(JsonFile, ARepeatedKeyIsAnErrorAtItsPointerAndBrokenTextAtItsByte) {
  struct Row {
    const char* text;
    const char* place;
    const char* message;  // its start
  };
  // Bytes are counted from 1: in the third text the stray closing brace is the seventh character.
  // In a JSON pointer ~ is written ~0 and / is written ~1, so the key a~/b gives the place
  // /a~0~1b.
  const Row rows[] = {
      {R"({"a": [1, {"b": 1, "b": 2}]})", "/a/1/b", "duplicate key \"b\" in one object"},
      {R"({"a~/b": 1, "a~/b": 2})", "/a~0~1b", "duplicate key \"a~/b\""},
      {R"({"a": })", "", "not valid JSON at byte 7: "},
      {"1e400", "", "not valid JSON: "},
  };
  for (const Row& row : rows) {
    const auto parsed = engine::parse_json_text(row.text, "x.json");
    ASSERT_FALSE(parsed) << row.text;
    const engine::Error& e = parsed.error();
    EXPECT_EQ(e.file, "x.json") << row.text;
    EXPECT_EQ(e.place, row.place) << row.text;
    // A backward search that starts at position 0 can match only there, so this checks how the
    // message begins and leaves the rest of its wording open.
    EXPECT_EQ(e.message.rfind(row.message, 0), 0u) << e.text();
  }
}

TEST(JsonFile, WhatIsNotARegularFileIsRefusedNamingIt) {
  const testsupport::ScratchDir dir("json-file");
  ASSERT_FALSE(dir.path().empty());
  const auto read = engine::read_json_file(dir.path().string());
  ASSERT_FALSE(read);
  EXPECT_EQ(read.error(), (engine::Error{dir.path().string(), "", "not a regular file (a directory)"}));
}

}  // namespace
