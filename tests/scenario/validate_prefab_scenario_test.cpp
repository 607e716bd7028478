// `mallcart validate` takes prefab files as well as scenes, so a prefab's fields are checked where it is
// written.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "tests/scenario/scenario.h"

using scenario::Scenario;

namespace fs = std::filesystem;

TEST(ValidatePrefab, EveryShippedPrefabValidates) {
  // All prefabs go into a single validate call, so one bad file fails the run and stderr tells
  // which.
  std::vector<std::string> args{"validate"};
  for (const auto& entry : fs::recursive_directory_iterator(fs::path(MALLCART_SOURCE_DIR) / "assets/prefabs"))
    if (entry.path().extension() == ".json") args.push_back(entry.path().string());
  // "validate" is already in the list, so more than one entry means that at least one prefab was
  // found; an empty folder must not pass.
  ASSERT_GT(args.size(), 1u);
  Scenario s("validate_prefabs");
  auto r = s.args(args).run();
  EXPECT_EQ(r.exit_code, 0) << r.stderr_text;
}

// A prefab has a single root under "object", so the expected place starts with /object and not
// /objects/0 as in a scene. The faulty size, with two numbers, sits on a child to show that the
// check reaches below the root.
TEST(ValidatePrefab, ABrokenPrefabFailsNamingTheFileAndThePlace) {
  Scenario s("validate_broken_prefab");
  const std::string broken = (fs::path(s.data_dir()) / "broken_prefab.json").string();
  std::ofstream(broken) << R"({"object": {"name": "Cart", "children": [
      {"name": "Body", "components": [{"type": "BoxShape", "size": [1, 2]}]}]}})";
  auto r = s.args({"validate", broken}).run();
  EXPECT_EQ(r.exit_code, 1);
  EXPECT_NE(r.stderr_text.find(broken + ": /object/children/0/components/0/size"), std::string::npos)
      << r.stderr_text;
}
