// The autopilot settings file: the shipped one loads, and a bad value is named by file and JSON pointer.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "app/autopilot/autopilot_config.h"
#include "tests/support/scratch_dir.h"

namespace {

namespace fs = std::filesystem;

TEST(AutopilotConfig, ShippedSettingsLoad) {
  auto c = app::AutopilotConfig::load(std::string(MALLCART_SOURCE_DIR) + "/assets/config/autopilot.json");
  // ASSERT rather than EXPECT, because the lines below read through c and need a loaded value.
  ASSERT_TRUE(c) << c.error().text();
  EXPECT_FALSE(c->press.empty());
  EXPECT_NE(std::find(c->avoid.begin(), c->avoid.end(), "home"), c->avoid.end());
  EXPECT_GT(c->driving.cruise_speed, c->driving.corner_speed);
}

TEST(AutopilotConfig, BadValuesAreNamed) {
  testsupport::ScratchDir dir("autopilot-config");
  ASSERT_FALSE(dir.path().empty());
  // Array positions in the pointers count from 0, so the 3 in the second case is /press/1. A
  // negative speed gets the same message as a value of the wrong type, and text that does not
  // parse is reported at the root like a non-object.
  const std::pair<std::string, std::string> cases[] = {
      {R"({"press": "ok"})", "/press: expected an array"},
      {R"({"press": ["ok", 3]})", "/press/1: expected a word"},
      {R"({"driving": {"cruise_speed": -1}})", "/driving/cruise_speed: expected a number"},
      {R"({"level_button": {"operation": 7}})", "/level_button/operation: expected a string"},
      {R"([1, 2])", "/: expected a JSON object"},
      {R"({not json)", "/: expected a JSON object"},
  };
  for (const auto& [text, message] : cases) {
    fs::path file = dir / "autopilot.json";
    // The temporary stream closes at the end of this statement, so the text is on disk before
    // load() opens the file. Each case overwrites the previous one.
    std::ofstream(file) << text;
    auto c = app::AutopilotConfig::load(file.string());
    EXPECT_FALSE(c) << text;
    // error() is read only after a failed load; an unexpected success leaves an empty string,
    // which fails the search below.
    const std::string error = c ? "" : c.error().text();
    EXPECT_NE(error.find(file.string() + ": " + message), std::string::npos) << error;
  }
  auto missing = app::AutopilotConfig::load((dir / "missing.json").string());
  EXPECT_FALSE(missing);
  EXPECT_NE((missing ? "" : missing.error().text()).find("missing.json"), std::string::npos);
}

}  // namespace
