// The navmesh a level builds in play is kept in the data directory and read back on the next start; a data
// directory where it cannot be kept still plays the level, only without the saved mesh.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <vector>

#include "tests/scenario/scenario.h"

namespace fs = std::filesystem;
using scenario::Scenario;

namespace {

std::vector<fs::path> cached_meshes(const fs::path& dir) {
  std::vector<fs::path> found;
  std::error_code ec;
  if (!fs::is_directory(dir, ec)) return found;
  for (const auto& entry : fs::directory_iterator(dir, ec))
    if (entry.path().filename().string().rfind("navmesh-", 0) == 0) found.push_back(entry.path());
  return found;
}

}  // namespace

TEST(NavmeshCacheScenario, GamePlayKeepsItsNavmeshInTheDataDir) {
  Scenario s("navmesh_cache");
  s.args({"--level", "1", "--seconds", "2"});
  auto first = s.run();
  ASSERT_EQ(first.exit_code, 0) << first.stderr_text;
  EXPECT_EQ(first.report["scene"], "GamePlay");
  const fs::path dir = fs::path(s.data_dir()) / "navmesh";
  const auto meshes = cached_meshes(dir);
  ASSERT_EQ(meshes.size(), 1u) << "no navmesh kept in " << dir;

  // The second start reads the kept mesh: it neither writes it again nor adds another.
  const auto old_stamp = fs::file_time_type::clock::now() - std::chrono::hours(24);
  fs::last_write_time(meshes[0], old_stamp);
  auto second = s.run();
  ASSERT_EQ(second.exit_code, 0) << second.stderr_text;
  EXPECT_EQ(cached_meshes(dir), meshes);
  EXPECT_EQ(fs::last_write_time(meshes[0]), old_stamp) << "the kept navmesh was built again";
  EXPECT_FALSE(scenario::logged(second.report, "navmesh:")) << second.report["log"];
}

TEST(NavmeshCacheScenario, ACacheThatCannotBeWrittenDoesNotStopTheLevel) {
  Scenario s("navmesh_cache_blocked");
  fs::create_directories(s.data_dir());
  std::ofstream(fs::path(s.data_dir()) / "navmesh") << "a file where the folder would go";
  auto r = s.args({"--level", "1", "--seconds", "2"}).run();
  ASSERT_EQ(r.exit_code, 0) << r.stderr_text;
  EXPECT_EQ(r.report["scene"], "GamePlay");
  EXPECT_TRUE(scenario::logged(r.report, "navmesh cache not written")) << r.report["log"];
  EXPECT_EQ(r.report["level"]["number"], 1);
}
