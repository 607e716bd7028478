// Bad input to the real mallcart binary: each case ends with one clear line on stderr that names the flag or
// the file and the place, and the saved progress in the data directory is exactly what it was.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "engine/store/settings_store.h"
#include "tests/robustness/mallcart_child.h"
#include "tests/support/scratch_dir.h"

namespace {

namespace fs = std::filesystem;
using KeyValues = std::vector<std::pair<std::string, std::int32_t>>;

const KeyValues kSeeded = {{"Cart_2", 1}, {"GameEconomy", 4200}, {"LevelNumber", 2}, {"UnlockLevels", 3}};

KeyValues read_store(const fs::path& dir) {
  engine::SettingsStore store;
  if (!store.open(dir / "settings.db")) return {{"<store does not open>", 0}};
  return store.all();
}

void seed_store(const fs::path& dir) {
  engine::SettingsStore store;
  ASSERT_TRUE(store.open(dir / "settings.db"));
  for (const auto& [key, value] : kSeeded) ASSERT_TRUE(store.write_int(key, value));
}

void write_file(const fs::path& path, const std::string& text) {
  std::ofstream(path, std::ios::binary) << text;
}

// A copy of the shipped assets whose consent screen has a button calling an object that does not exist.
// Made once per test process and removed when it ends.
class BrokenAssets : public ::testing::Environment {
 public:
  static const fs::path& dir() { return dir_; }
  void SetUp() override {
    dir_ = robustness::fresh_dir("broken-assets");
    fs::copy(fs::path(MALLCART_SOURCE_DIR) / "assets", dir_, fs::copy_options::recursive);
    const fs::path scene = dir_ / "scenes" / "main" / "consent.json";
    std::string text = robustness::read_file(scene);
    const std::string target = "\"target\": \"Canvas/Consent\"";
    const auto at = text.find(target);
    ASSERT_NE(at, std::string::npos) << "the consent screen no longer has the button this test breaks";
    text.replace(at, target.size(), "\"target\": \"Canvas/NoSuchObject\"");
    write_file(scene, text);
  }
  void TearDown() override { fs::remove_all(dir_); }

 private:
  static inline fs::path dir_;
};
const auto* const kBrokenAssets = ::testing::AddGlobalTestEnvironment(new BrokenAssets);

std::string expand(std::string arg, const fs::path& dir) {
  auto put = [&arg](const std::string& name, const std::string& value) {
    for (auto at = arg.find(name); at != std::string::npos; at = arg.find(name, at + value.size()))
      arg.replace(at, name.size(), value);
  };
  put("{dir}", dir.string());
  put("{assets}", BrokenAssets::dir().string());
  return arg;
}

struct Rejected {
  const char* what;
  // "{dir}" is the seeded data directory, "{assets}" the broken copy of the assets.
  std::vector<std::string> args;
  // What the one error line must name: the flag or file, and the place.
  std::vector<std::string> mentions;
};

TEST(BadInput, IsRefusedWithOneLineNamingItAndLeavesSavedProgressAlone) {
  const Rejected cases[] = {
      {"unknown flag", {"--headless", "--data-dir", "{dir}", "--no-such-flag"}, {"--no-such-flag"}},
      {"zero frame rate", {"--headless", "--data-dir", "{dir}", "--fps", "0"}, {"--fps", "0"}},
      {"negative frame count", {"--headless", "--data-dir", "{dir}", "--frames", "-1"}, {"--frames", "-1"}},
      {"zero seconds", {"--headless", "--data-dir", "{dir}", "--seconds", "0"}, {"--seconds", "0"}},
      {"key without a number",
       {"--headless", "--data-dir", "{dir}", "--set-key", "GameEconomy=lots"},
       {"--set-key", "GameEconomy=lots"}},
      {"missing script",
       {"--headless", "--data-dir", "{dir}", "--script", "{dir}/none.json"},
       {"--script", "none.json"}},
      // The keys on these lines would be written if the script were read after the store opened.
      {"script that is not JSON",
       {"--headless", "--data-dir", "{dir}", "--set-key", "GameEconomy=1", "--level", "5", "--script",
        "{dir}/not_json.json"},
       {"not_json.json", "byte"}},
      {"script with a bad step",
       {"--headless", "--data-dir", "{dir}", "--set-key", "GameEconomy=1", "--script", "{dir}/bad_step.json"},
       {"bad_step.json", "/1", "jump"}},
      {"dangling reference, validated",
       {"validate", "{assets}/scenes/main/consent.json"},
       {"consent.json", "/objects/", "Canvas/NoSuchObject"}},
      {"dangling reference in the first scene",
       {"--headless", "--data-dir", "{dir}", "--assets", "{assets}", "--scene", "Consent", "--frames", "5"},
       {"consent.json", "/objects/", "Canvas/NoSuchObject"}},
      {"write trace that cannot be opened",
       {"--headless", "--data-dir", "{dir}", "--frames", "5", "--trace-writes",
        "{dir}/no/such/dir/trace.txt"},
       {"--trace-writes", "trace.txt"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const testsupport::ScratchDir scratch("bad-input");
    ASSERT_FALSE(scratch.path().empty());
    // The data dir holds only what the run is given; its stderr goes beside it.
    const fs::path dir = scratch / "data";
    fs::create_directories(dir);
    seed_store(dir);
    write_file(dir / "not_json.json", "[{\"frame\": 1, \"press\": ");
    write_file(dir / "bad_step.json",
               R"([{"frame": 1, "press": "Canvas/Play"}, {"frame": 2, "jump": true}])");
    std::vector<std::string> args;
    for (const auto& a : c.args) args.push_back(expand(a, dir));

    const auto r = robustness::run_mallcart(args, scratch / "stderr.txt");
    EXPECT_NE(r.exit_code, 0);
    const auto lines = robustness::lines_of(r.stderr_text);
    ASSERT_EQ(lines.size(), 1u) << r.stderr_text;
    for (const auto& word : c.mentions)
      EXPECT_NE(lines[0].find(expand(word, dir)), std::string::npos) << lines[0];
    EXPECT_EQ(read_store(dir), kSeeded);
  }
}

TEST(BadInput, ADataDirectoryThatIsAFileIsNamedAndLeftAsItWas) {
  const testsupport::ScratchDir scratch("data-dir-file");
  ASSERT_FALSE(scratch.path().empty());
  const fs::path& root = scratch.path();
  const fs::path file = root / "progress";
  write_file(file, "not a directory");
  const auto r = robustness::run_mallcart({"--headless", "--data-dir", file.string(), "--frames", "5"},
                                          root / "stderr.txt");
  EXPECT_NE(r.exit_code, 0);
  const auto lines = robustness::lines_of(r.stderr_text);
  ASSERT_EQ(lines.size(), 1u) << r.stderr_text;
  EXPECT_NE(lines[0].find(file.string()), std::string::npos) << lines[0];
  EXPECT_EQ(robustness::read_file(file), "not a directory");
}

TEST(BadInput, AnUnwritableDataDirectoryIsNamedAndKeepsItsProgress) {
  // Two ways a data folder cannot be written: its permissions, which root passes through, and a path that
  // runs through a file (here the player's own settings file), which stops root too, so CI sees the case.
  struct Way {
    const char* name;
    bool needs_non_root;
  };
  for (const Way way : {Way{"a read-only folder", true}, Way{"a folder path through the settings file", false}}) {
    SCOPED_TRACE(way.name);
    if (way.needs_non_root && geteuid() == 0) continue;  // root writes into any folder
    const testsupport::ScratchDir scratch("unwritable");
    ASSERT_FALSE(scratch.path().empty());
    const fs::path& dir = scratch.path();
    const fs::path store = dir / "store";
    fs::create_directories(store);
    seed_store(store);
    const std::string saved = robustness::read_file(store / "settings.db");
    fs::path data_dir = store;
    if (way.needs_non_root) {
      fs::permissions(store, fs::perms::owner_read | fs::perms::owner_exec);
    } else {
      data_dir = store / "settings.db" / "mallcart";
    }
    const auto r = robustness::run_mallcart({"--headless", "--data-dir", data_dir.string(), "--frames", "5"},
                                            dir / "stderr.txt");
    fs::permissions(store, fs::perms::owner_all);  // so the folder can be removed whatever the checks find
    EXPECT_NE(r.exit_code, 0);
    const auto lines = robustness::lines_of(r.stderr_text);
    ASSERT_EQ(lines.size(), 1u) << r.stderr_text;
    EXPECT_NE(lines[0].find(data_dir.string()), std::string::npos) << lines[0];
    EXPECT_EQ(robustness::read_file(store / "settings.db"), saved) << "the settings file is byte for byte as it was";
    EXPECT_EQ(read_store(store), kSeeded);
  }
}

// The one bad input that does not stop the game: a damaged store is kept aside untouched, the player is told
// in one line, and play goes on.
TEST(BadInput, ACorruptSettingsFileIsMovedAsideUntouchedAndTheRunGoesOn) {
  const testsupport::ScratchDir scratch("corrupt-store");
  ASSERT_FALSE(scratch.path().empty());
  const fs::path& dir = scratch.path();
  const std::string garbage = "these bytes were never an SQLite database\n";
  write_file(dir / "settings.db", garbage);
  const fs::path report = dir / "report.json";
  const auto r = robustness::run_mallcart(
      {"--headless", "--data-dir", dir.string(), "--frames", "5", "--report", report.string()},
      dir / "stderr.txt");
  EXPECT_EQ(r.exit_code, 0) << r.stderr_text;

  std::vector<fs::path> moved;
  for (const auto& e : fs::directory_iterator(dir))
    if (e.path().filename().string().rfind("settings.corrupt-", 0) == 0) moved.push_back(e.path());
  ASSERT_EQ(moved.size(), 1u);
  EXPECT_EQ(robustness::read_file(moved[0]), garbage);
  // Said on stderr too: a headless run's report may never be read.
  const auto lines = robustness::lines_of(r.stderr_text);
  ASSERT_EQ(lines.size(), 1u) << r.stderr_text;
  EXPECT_NE(lines[0].find(moved[0].string()), std::string::npos) << lines[0];
  const std::string text = robustness::read_file(report);
  const std::string name = moved[0].filename().string();
  std::size_t mentions = 0;
  for (auto at = text.find(name); at != std::string::npos; at = text.find(name, at + 1)) ++mentions;
  EXPECT_EQ(mentions, 1u) << "the report's log names the moved file once";
  EXPECT_TRUE(fs::exists(dir / "settings.db"));
}

}  // namespace
