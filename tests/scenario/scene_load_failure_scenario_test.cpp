// A later scene of the flow that cannot be loaded ends the run as failed: exit code 1, one line on stderr
// naming the scene file and the place of the problem, a report that says which scene failed, and the saved
// progress exactly as it was. A run that went on would sit on the old scene for good and report success.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "tests/scenario/scenario.h"
#include "tests/support/scratch_dir.h"

using nlohmann::json;
using scenario::Scenario;

namespace {

namespace fs = std::filesystem;

std::string read_text(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);)
    if (!line.empty()) lines.push_back(line);
  return lines;
}

// A copy of the shipped assets with one scene file damaged by `damage`, removed when the case ends.
class DamagedAssets {
 public:
  DamagedAssets(const std::string& scene_file, const std::function<void(const fs::path&)>& damage) {
    dir_ = testsupport::make_scratch_dir("scene-load-failure");
    if (dir_.empty()) throw std::runtime_error("cannot make a scratch directory for the damaged assets");
    fs::copy(fs::path(MALLCART_SOURCE_DIR) / "assets", dir_, fs::copy_options::recursive);
    file_ = dir_ / scene_file;
    damage(file_);
  }
  ~DamagedAssets() { fs::remove_all(dir_); }
  std::string dir() const { return dir_.string(); }
  std::string file() const { return file_.string(); }

 private:
  fs::path dir_, file_;
};

void truncate_json(const fs::path& file) {
  const std::string text = read_text(file);
  std::ofstream(file, std::ios::binary) << text.substr(0, text.size() / 2);
}

void unknown_component(const fs::path& file) {
  std::string text = read_text(file);
  const std::string type = "\"type\": \"";
  const auto at = text.find(type);
  ASSERT_NE(at, std::string::npos) << file << " has no component to break";
  text.insert(at + type.size(), "NoSuchComponent");
  std::ofstream(file, std::ios::binary) << text;
}

void remove_file(const fs::path& file) { fs::remove(file); }

// What the menus write on their way to a level, at the values they would write: a run that keeps the saved
// progress leaves exactly these.
const std::vector<std::string> kSeed = {"IsFirstTime=1", "GameEconomy=4200", "Cart_1=1", "VehicleNumber=1",
                                        "LevelNumber=1", "UnlockLevels=1"};

TEST(SceneLoadFailure, ALaterSceneThatCannotLoadEndsTheRunWithOneLineAndKeepsTheSavedProgress) {
  struct Case {
    const char* what;
    std::string scene, file;
    std::function<void(const fs::path&)> damage;
    std::string place;  // text of the stderr line after the file name
    std::string stuck_on;
  };
  const std::vector<Case> cases = {
      {"main menu by index, not valid JSON", "MainMenu", "scenes/main/main_menu.json", truncate_json,
       ": not valid JSON at byte ", "Consent"},
      {"level screen in the background, unknown component", "LevelSelection", "scenes/main/level_selection.json",
       unknown_component, ": /objects/", "VehicleSelection"},
      {"level in the background, file missing", "GamePlay", "scenes/main/gameplay.json", remove_file,
       ": cannot open the file", "LevelSelection"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Scenario s("scene_load_failure");
    std::vector<std::string> seed = {"--frames", "1"};
    for (const auto& key : kSeed) seed.insert(seed.end(), {"--set-key", key});
    const auto seeded = s.args(seed).run();
    ASSERT_EQ(seeded.exit_code, 0) << seeded.stderr_text;

    const DamagedAssets assets(c.file, c.damage);
    const auto r = s.reset_args().args({"--assets", assets.dir(), "--autoplay", "--fps", "20", "--seconds", "600"}).run();
    EXPECT_EQ(r.exit_code, 1);
    const auto lines = lines_of(r.stderr_text);
    ASSERT_EQ(lines.size(), 1u) << r.stderr_text;
    EXPECT_EQ(lines[0].rfind("mallcart: " + assets.file() + c.place, 0), 0u) << lines[0];
    EXPECT_NE(lines[0].find("\"" + c.scene + "\""), std::string::npos) << lines[0];

    ASSERT_TRUE(r.report.is_object()) << "the failed run wrote no report";
    EXPECT_EQ(r.report["scene"], c.stuck_on);
    EXPECT_EQ(r.report["scene_load_failures"], 1);
    EXPECT_EQ(r.report["scene_load_failure"]["scene"], c.scene);
    EXPECT_EQ(r.report["scene_load_failure"]["file"], assets.file());
    EXPECT_EQ(r.report["keys"], seeded.report["keys"]);

    const auto after = s.reset_args().args({"--frames", "1"}).run();
    ASSERT_EQ(after.exit_code, 0) << after.stderr_text;
    EXPECT_EQ(after.report["keys"], seeded.report["keys"]) << "the saved progress changed";
  }
}

}  // namespace
