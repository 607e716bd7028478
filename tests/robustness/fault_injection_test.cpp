// Faults from outside the game, injected into the real mallcart binary: a disk that fills, too few
// descriptors, a database of another program, a kill between the steps of moving a store aside, links in the
// data dir, bad numbers on the command line. Each case checks the exit code, the one line on stderr, and
// that every byte of the saved progress is still there.
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "engine/store/settings_store.h"
#include "tests/robustness/mallcart_child.h"

namespace {

namespace fs = std::filesystem;
using KeyValues = std::vector<std::pair<std::string, std::int32_t>>;
using Files = std::map<std::string, std::string>;  // file name -> bytes

const KeyValues kSeeded = {{"Cart_2", 1}, {"GameEconomy", 4200}, {"LevelNumber", 2}, {"UnlockLevels", 3}};

void seed_store(const fs::path& dir) {
  engine::SettingsStore store;
  ASSERT_TRUE(store.open(dir / "settings.db"));
  for (const auto& [key, value] : kSeeded) ASSERT_TRUE(store.write_int(key, value));
}

KeyValues read_store(const fs::path& dir) {
  engine::SettingsStore store;
  if (auto opened = store.open(dir / "settings.db"); !opened) return {{opened.error().text(), 0}};
  return store.all();
}

void write_file(const fs::path& path, const std::string& text) {
  std::ofstream(path, std::ios::binary) << text;
}

// A digest that tells two contents apart, so a failure does not print a whole database.
std::string digest(const std::string& bytes) {
  std::uint64_t h = 0xcbf29ce484222325ull;
  for (unsigned char c : bytes) h = (h ^ c) * 0x100000001b3ull;
  return std::to_string(bytes.size()) + " bytes, digest " + std::to_string(h);
}

// Every file of the store that holds progress (the database and its journal), by its digest. SQLite may
// leave an empty journal behind after a failed open, which holds nothing, and the -shm file is only an index
// that SQLite rebuilds from the journal.
Files store_files(const fs::path& dir) {
  Files files;
  for (const auto& e : fs::directory_iterator(dir)) {
    const std::string name = e.path().filename().string();
    if (name.rfind("settings", 0) == 0 && name != "settings.db.lock" && !name.ends_with("-shm") &&
        e.is_regular_file() && fs::file_size(e.path()) > 0)
      files[name] = digest(robustness::read_file(e.path()));
  }
  return files;
}

bool moved_aside(const fs::path& dir) {
  for (const auto& e : fs::directory_iterator(dir))
    if (e.path().filename().string().rfind("settings.corrupt-", 0) == 0) return true;
  return false;
}

class FaultTest : public ::testing::Test {
 protected:
  void SetUp() override {
    root_ = robustness::fresh_dir("fault");
    data_ = root_ / "data";
    fs::create_directories(data_);
  }
  void TearDown() override {
    if (!mounted_.empty()) umount2(mounted_.c_str(), MNT_DETACH);
    fs::remove_all(root_);
  }
  robustness::Finished run(std::vector<std::string> args, const robustness::ChildSetup& setup = {}) {
    return robustness::run_mallcart_with(args, root_ / "stderr.txt", setup);
  }
  // Expects a refusal: exit `code`, one line holding every word of `mentions`.
  void expect_one_line(const robustness::Finished& r, int code, const std::vector<std::string>& mentions) {
    EXPECT_EQ(r.exit_code, code) << r.stderr_text;
    const auto lines = robustness::lines_of(r.stderr_text);
    ASSERT_EQ(lines.size(), 1u) << r.stderr_text;
    for (const auto& word : mentions) EXPECT_NE(lines[0].find(word), std::string::npos) << lines[0];
  }

  fs::path root_;
  fs::path data_;
  fs::path mounted_;
};

// --- the settings store ---------------------------------------------------------------------------------

TEST_F(FaultTest, AFullDiskAtStartStopsTheGameAndLeavesTheStoreByteForByte) {
  const fs::path disk = root_ / "disk";
  fs::create_directories(disk);
  if (mount("tmpfs", disk.c_str(), "tmpfs", 0, "size=512k") != 0)
    GTEST_SKIP() << "cannot mount a small tmpfs here (" << std::strerror(errno)
                 << "); the descriptor-limit case covers the same failure";
  mounted_ = disk;
  seed_store(disk);
  const Files before = store_files(disk);
  {
    // Fill the disk to the last block.
    std::ofstream filler(disk / "filler", std::ios::binary);
    const std::string block(4096, 'x');
    while (filler.write(block.data(), block.size())) filler.flush();
  }
  const auto r = run({"--headless", "--data-dir", disk.string(), "--frames", "5"});
  expect_one_line(r, 1, {(disk / "settings.db").string(), "safe"});
  EXPECT_FALSE(moved_aside(disk));
  EXPECT_EQ(store_files(disk), before);

  fs::remove(disk / "filler");
  EXPECT_EQ(read_store(disk), kSeeded);
}

TEST_F(FaultTest, TooFewDescriptorsNeverCostTheProgress) {
  seed_store(data_);
  const Files before = store_files(data_);
  // From too few to open anything up to enough for the store: each start either plays or stops with one
  // line saying the progress is safe, and the store is never moved aside.
  int refused = 0;
  for (long limit = 4; limit <= 12; ++limit) {
    SCOPED_TRACE("descriptor limit " + std::to_string(limit));
    const auto r = run({"--headless", "--data-dir", data_.string(), "--frames", "2"}, {limit, {}});
    if (r.exit_code != 0) {
      // Too few to read the assets is also a refusal with one line; a store that cannot open says so.
      const auto lines = robustness::lines_of(r.stderr_text);
      ASSERT_EQ(lines.size(), 1u) << r.stderr_text;
      if (lines[0].find("settings.db") != std::string::npos) {
        ++refused;
        expect_one_line(r, 1, {"settings.db", "safe"});
      }
      EXPECT_EQ(store_files(data_), before);
    }
    ASSERT_FALSE(moved_aside(data_)) << r.stderr_text;
    EXPECT_EQ(read_store(data_), kSeeded);
  }
  EXPECT_GT(refused, 0) << "no limit was low enough to stop the store from opening";
}

TEST_F(FaultTest, ADatabaseOfAnotherProgramIsLeftUntouched) {
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open((data_ / "settings.db").c_str(), &db), SQLITE_OK);
  sqlite3_exec(db, "CREATE TABLE scores (name TEXT, points INTEGER); INSERT INTO scores VALUES ('ann', 7)",
               nullptr, nullptr, nullptr);
  sqlite3_close(db);
  const Files before = store_files(data_);
  const auto r = run({"--headless", "--data-dir", data_.string(), "--frames", "5"});
  expect_one_line(r, 1, {(data_ / "settings.db").string(), "another program", "scores"});
  EXPECT_EQ(store_files(data_), before);
  EXPECT_FALSE(moved_aside(data_));
}

// A damaged database beside a journal that may hold the only copy of the newest values: a kill at any step
// of moving them aside leaves both whole, side by side under one name.
TEST_F(FaultTest, AKillBetweenTheStepsOfMovingAsideLeavesDatabaseAndJournalTogether) {
  const std::string damaged = "these bytes were never an SQLite database\n";
  const std::string journal = "the journal of the damaged database";
  auto together = [&]() {
    for (const auto& e : fs::directory_iterator(data_)) {
      const fs::path wal = fs::path(e.path().string() + "-wal");
      if (robustness::read_file(e.path()) == damaged && fs::exists(wal) &&
          robustness::read_file(wal) == journal)
        return true;
    }
    return false;
  };
  bool finished = false;
  for (int at = 1; at <= 8 && !finished; ++at) {
    SCOPED_TRACE("killed at step " + std::to_string(at));
    fs::remove_all(data_);
    fs::create_directories(data_);
    write_file(data_ / "settings.db", damaged);
    write_file(data_ / "settings.db-wal", journal);
    const auto r =
        run({"--headless", "--data-dir", data_.string(), "--frames", "1"},
            {-1,
             {"LD_PRELOAD=" MALLCART_KILL_AT_CALL_LIBRARY, "MALLCART_KILL_AT_CALL=" + std::to_string(at),
              "ASAN_OPTIONS=verify_asan_link_order=0"}});
    finished = r.exit_code == 0;
    if (!finished) {
      EXPECT_EQ(r.exit_code, 128 + SIGKILL) << r.stderr_text;
    }
    EXPECT_TRUE(together());
    // The next start finds whatever the kill left and must not lose it either.
    const auto next = run({"--headless", "--data-dir", data_.string(), "--frames", "1"});
    EXPECT_EQ(next.exit_code, 0) << next.stderr_text;
    EXPECT_TRUE(together());
  }
  EXPECT_TRUE(finished) << "the move never ran to its end";
}

TEST_F(FaultTest, LinksInTheDataDirAreRefusedAndNothingIsWrittenThroughThem) {
  struct Case {
    const char* name;  // the link in the data dir
  };
  for (const Case& c :
       {Case{"settings.db"}, Case{"settings.db-wal"}, Case{"settings.db-shm"}, Case{"settings.db.lock"}}) {
    SCOPED_TRACE(c.name);
    fs::remove_all(data_);
    fs::create_directories(data_);
    const fs::path outside = root_ / "outside";
    fs::remove_all(outside);
    fs::create_directories(outside);
    if (std::string(c.name) == "settings.db") {
      seed_store(outside);
      fs::create_symlink(outside / "settings.db", data_ / c.name);
    } else {
      seed_store(data_);
      write_file(outside / "target", "a file of someone else");
      fs::remove(data_ / c.name);
      fs::create_symlink(outside / "target", data_ / c.name);
    }
    const Files inside = store_files(data_);
    const Files outside_before = store_files(outside);
    const std::string target_before = robustness::read_file(outside / "target");
    const auto r = run({"--headless", "--data-dir", data_.string(), "--frames", "5"});
    expect_one_line(r, 1, {(data_ / c.name).string(), "symbolic link"});
    EXPECT_FALSE(moved_aside(data_));
    EXPECT_EQ(store_files(outside), outside_before);
    EXPECT_EQ(robustness::read_file(outside / "target"), target_before);
    EXPECT_EQ(fs::symlink_status(data_ / c.name).type(), fs::file_type::symlink);
    if (std::string(c.name) != "settings.db") {
      fs::remove(data_ / c.name);
      EXPECT_EQ(read_store(data_), kSeeded);
    }
  }
}

TEST_F(FaultTest, AdvertAndAnalyticsLogLinksAreNotWrittenThrough) {
  seed_store(data_);
  const fs::path outside = root_ / "outside.txt";
  write_file(outside, "a file of someone else\n");
  fs::create_symlink(outside, data_ / "ads.jsonl");
  fs::create_symlink(outside, data_ / "analytics.jsonl");
  const fs::path report = root_ / "report.json";
  const auto r =
      run({"--headless", "--data-dir", data_.string(), "--seconds", "3", "--report", report.string()});
  EXPECT_EQ(r.exit_code, 0) << r.stderr_text;
  EXPECT_EQ(robustness::read_file(outside), "a file of someone else\n");
  const std::string text = robustness::read_file(report);
  EXPECT_NE(text.find("ads.jsonl is a symbolic link"), std::string::npos) << text.substr(0, 2000);
  EXPECT_NE(text.find("analytics.jsonl is a symbolic link"), std::string::npos);
  EXPECT_EQ(read_store(data_), kSeeded);
}

// --- the command line -----------------------------------------------------------------------------------

TEST_F(FaultTest, BadNumbersAndAnEmptyDataDirAreRefusedWithOneLine) {
  struct Case {
    std::vector<std::string> args;  // after --headless --data-dir DIR
    std::vector<std::string> mentions;
  };
  const Case cases[] = {
      {{"--seconds", "1e17"}, {"--seconds", "1e17"}},
      {{"--seconds", "inf"}, {"--seconds", "inf"}},
      {{"--seconds", "1e309"}, {"--seconds", "1e309"}},
      {{"--seconds", "nan"}, {"--seconds", "nan"}},
      {{"--fps", "nan"}, {"--fps", "nan"}},
      {{"--fps", "inf"}, {"--fps", "inf"}},
      {{"--frames", "99999999999999999999"}, {"--frames", "99999999999999999999"}},
      {{"--frames", "1e12"}, {"--frames", "1e12"}},
      {{"--bench-frames", "99999999999999999999"}, {"--bench-frames"}},
  };
  seed_store(data_);
  const Files before = store_files(data_);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.args[0] + " " + c.args[1]);
    std::vector<std::string> args = {"--headless", "--data-dir", data_.string()};
    args.insert(args.end(), c.args.begin(), c.args.end());
    expect_one_line(run(args), 2, c.mentions);
    EXPECT_EQ(store_files(data_), before);
  }
  // An empty data dir would quietly mean the player's real save folder.
  expect_one_line(run({"--headless", "--data-dir", "", "--frames", "1"}), 2, {"--data-dir"});
}

// --- content: scenes, prefabs, flows, scripts ------------------------------------------------------------

// A copy of the shipped assets that a case may change, and helpers to edit it.
class ContentTest : public FaultTest {
 protected:
  void SetUp() override {
    FaultTest::SetUp();
    assets_ = root_ / "assets";
    fs::copy(fs::path(MALLCART_SOURCE_DIR) / "assets", assets_, fs::copy_options::recursive);
  }
  void replace_in(const std::string& file, const std::string& from, const std::string& to) {
    const fs::path path = assets_ / file;
    std::string text = robustness::read_file(path);
    const auto at = text.find(from);
    ASSERT_NE(at, std::string::npos) << file << " no longer holds " << from;
    text.replace(at, from.size(), to);
    write_file(path, text);
  }
  robustness::Finished validate(const std::string& file) {
    return run({"--assets", assets_.string(), "validate", (assets_ / file).string()});
  }
  fs::path assets_;
};

std::string scene_with(const std::string& object) {
  return R"({"name": "Test", "objects": [)" + object + "]}";
}

TEST_F(ContentTest, PrefabBombsStopAtABudgetOrACycleWithOneLine) {
  std::string ten_selves;
  for (int i = 0; i < 10; ++i)
    ten_selves += std::string(i ? ", " : "") + R"({"prefab": "prefabs/bomb.json"})";
  write_file(assets_ / "prefabs/bomb.json", R"({"object": {"children": [)" + ten_selves + "]}}");
  write_file(assets_ / "prefabs/triple.json",
             R"({"object": {"children": [{"prefab": "prefabs/triple.json"}, {"prefab": "prefabs/triple.json"},
                                          {"prefab": "prefabs/triple.json"}]}})");
  // Eight levels of ten distinct children each: 10^8 objects, no cycle at all.
  for (int level = 1; level <= 8; ++level) {
    std::string children;
    for (int i = 0; i < 10 && level < 8; ++i)
      children += std::string(i ? ", " : "") + R"({"prefab": "prefabs/tree)" + std::to_string(level + 1) +
                  R"(.json"})";
    write_file(assets_ / ("prefabs/tree" + std::to_string(level) + ".json"),
               R"({"object": {"children": [)" + children + "]}}");
  }
  write_file(assets_ / "scenes/bomb.json", scene_with(R"({"prefab": "prefabs/bomb.json"})"));
  write_file(assets_ / "scenes/triple.json", scene_with(R"({"prefab": "prefabs/triple.json"})"));
  write_file(assets_ / "scenes/tree.json", scene_with(R"({"prefab": "prefabs/tree1.json"})"));
  expect_one_line(validate("scenes/bomb.json"), 1, {"prefabs/bomb.json", "includes itself"});
  expect_one_line(validate("scenes/triple.json"), 1, {"prefabs/triple.json", "includes itself"});
  expect_one_line(validate("prefabs/triple.json"), 1, {"includes itself"});
  expect_one_line(validate("scenes/tree.json"), 1, {"more than 100000 objects"});
}

TEST_F(ContentTest, PathsOutOfTheAssetsTreeAreRefusedNamingTheEntry) {
  const fs::path outside = root_ / "outside";
  fs::create_directories(outside);
  write_file(outside / "x.json", R"({"object": {"name": "Outside"}})");
  write_file(outside / "scene.json", scene_with(R"({"name": "Outside"})"));
  fs::create_symlink(outside / "x.json", assets_ / "prefabs/linked_out.json");
  struct Case {
    const char* prefab;
    const char* why;
  };
  for (const Case& c : {Case{"../outside/x.json", "leads out of the assets folder"},
                        Case{"prefabs/../../outside/x.json", "leads out of the assets folder"},
                        Case{"prefabs/linked_out.json", "leads out of the assets folder"},
                        Case{"/etc/passwd", "absolute path"}}) {
    SCOPED_TRACE(c.prefab);
    write_file(assets_ / "scenes/out.json", scene_with(std::string(R"({"prefab": ")") + c.prefab + R"("})"));
    const auto r = validate("scenes/out.json");
    expect_one_line(r, 1, {"scenes/out.json", "/objects/0/prefab", c.why});
    EXPECT_EQ(r.stderr_text.find("root:"), std::string::npos) << "quotes the file it must not read";
  }
  // A file named by a component field: the animator's controller.
  for (const char* graph : {"../outside/x.json", "/dev/zero"}) {
    SCOPED_TRACE(graph);
    write_file(assets_ / "scenes/out.json",
               scene_with(std::string(R"({"name": "A", "components": [{"type": "Animator", "graph": ")") +
                          graph + R"("}]})"));
    expect_one_line(validate("scenes/out.json"), 1,
                    {"scenes/out.json", "/objects/0/components/0/graph", graph});
  }
  // A flow that names a scene file outside the assets.
  write_file(assets_ / "flows/outside.json",
             R"({"scenes": [{"name": "Out", "file": ")" + (outside / "scene.json").string() + R"("}]})");
  expect_one_line(run({"--headless", "--data-dir", data_.string(), "--assets", assets_.string(), "--flow",
                       "outside", "--frames", "1"}),
                  1, {"flows/outside.json", "/scenes/0/file", "absolute path"});
}

TEST_F(ContentTest, OnlyRegularFilesAreReadAsPrefabsOrScripts) {
  const fs::path fifo = root_ / "fifo.json";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0644), 0);
  ASSERT_EQ(mkfifo((assets_ / "prefabs/fifo.json").c_str(), 0644), 0);
  write_file(assets_ / "scenes/fifo.json", scene_with(R"({"prefab": "prefabs/fifo.json"})"));
  expect_one_line(validate("scenes/fifo.json"), 1, {"fifo.json", "not a regular file", "/objects/0"});
  seed_store(data_);
  const Files before = store_files(data_);
  for (const fs::path& script : {fifo, fs::path("/dev/zero")}) {
    SCOPED_TRACE(script.string());
    expect_one_line(
        run({"--headless", "--data-dir", data_.string(), "--script", script.string(), "--frames", "1"}), 2,
        {script.string(), "not a regular file"});
  }
  EXPECT_EQ(store_files(data_), before);
}

TEST_F(ContentTest, ALevelPrefabIsValidatedInItsSceneAndPrefabErrorsNameThePrefab) {
  const auto ok = validate("levels/main/level_05.json");
  EXPECT_EQ(ok.exit_code, 0) << ok.stderr_text;
  EXPECT_EQ(ok.stderr_text, "");

  // A reference that the scene does not resolve either is still an error, placed inside the prefab.
  replace_in("levels/main/level_05.json", R"("Levels/Level05/Objective1",)",
             R"("Levels/Level05/NoSuchObjective",)");
  expect_one_line(validate("levels/main/level_05.json"), 1,
                  {"level_05.json: /object/components/0/objectives/0", "NoSuchObjective", "no such object"});

  // A bad field in a prefab, found while validating a scene that places it, names the prefab.
  replace_in("prefabs/civilian.json", R"("speed": 1.5,)", R"("speed": "fast",)");
  const auto r = validate("scenes/main/gameplay.json");
  EXPECT_EQ(r.exit_code, 1);
  const auto lines = robustness::lines_of(r.stderr_text);
  ASSERT_FALSE(lines.empty());
  for (const auto& line : lines) {
    if (line.find("speed") == std::string::npos) continue;
    EXPECT_NE(line.find("prefabs/civilian.json: /object/components/0/speed"), std::string::npos) << line;
  }
}

TEST_F(ContentTest, NumbersThatDoNotFitAndRepeatedKeysFailValidate) {
  struct Case {
    const char* what;
    std::string from, to;
    std::vector<std::string> mentions;
  };
  const Case cases[] = {
      {"int that wraps",
       R"("mNextScene": 1)",
       R"("mNextScene": 4294967298)",
       {"splash.json", "mNextScene", "4294967298", "out of range"}},
      {"negative int below the range",
       R"("mNextScene": 1)",
       R"("mNextScene": -2147483649)",
       {"out of range"}},
      {"float that overflows",
       R"("mPlaySceneInSeconds": 6)",
       R"("mPlaySceneInSeconds": 1e300)",
       {"out of range"}},
      {"key given twice",
       R"("mNextScene": 1)",
       R"("mNextScene": 1, "mNextScene": 3)",
       {"splash.json", "duplicate key \"mNextScene\"", "/objects/"}},
  };
  const std::string original = robustness::read_file(assets_ / "scenes/main/splash.json");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    write_file(assets_ / "scenes/main/splash.json", original);
    replace_in("scenes/main/splash.json", c.from, c.to);
    expect_one_line(validate("scenes/main/splash.json"), 1, c.mentions);
  }
}

TEST_F(ContentTest, ALinkFieldThatIsNotHttpFailsValidate) {
  const std::string original = robustness::read_file(assets_ / "scenes/main/main_menu.json");
  for (const std::string& link : {std::string("file:///etc/passwd"), std::string("javascript:alert(1)"),
                                  "https://example.com/" + std::string(3000, 'a')}) {
    SCOPED_TRACE(link.substr(0, 40));
    write_file(assets_ / "scenes/main/main_menu.json", original);
    replace_in("scenes/main/main_menu.json", R"("type": "MainMenuControllerScript")",
               R"("type": "MainMenuControllerScript", "MoreGamesLink": ")" + link + "\"");
    expect_one_line(validate("scenes/main/main_menu.json"), 1,
                    {"main_menu.json", "MoreGamesLink", "not a link"});
  }
}

// --- caches and logs ------------------------------------------------------------------------------------

// The image layout of a navmesh cache file (engine/nav/nav_mesh.cpp): magic, version, key, mesh parameters
// (28 bytes), tile count, then per tile its size, an FNV-1a checksum and the tile's bytes as Detour lays
// them out. The tampering below sets the first detail mesh's triangle count to 0 and recomputes the checksum.
bool empty_first_detail_mesh(const fs::path& file) {
  std::string bytes = robustness::read_file(file);
  constexpr std::size_t kFirstTile = 4 + 4 + 8 + 28 + 4;
  if (bytes.size() < kFirstTile + 12 + 100) return false;
  std::uint32_t size = 0;
  std::memcpy(&size, &bytes[kFirstTile], 4);
  char* tile = &bytes[kFirstTile + 12];
  auto header_int = [&](int index) {
    std::int32_t v = 0;
    std::memcpy(&v, tile + 4 * index, 4);
    return static_cast<std::size_t>(v);
  };
  // Header fields: magic, version, x, y, layer, userId, polyCount, vertCount, maxLinkCount, ...
  const std::size_t polys = header_int(6), verts = header_int(7), links = header_int(8);
  constexpr std::size_t kHeader = 100, kPoly = 32, kLink = 12, kDetail = 12;
  const std::size_t detail = kHeader + 12 * verts + kPoly * polys + kLink * links;
  if (detail + kDetail > size) return false;
  tile[detail + 9] = 0;  // dtPolyDetail: vertBase, triBase (4 bytes each), vertCount, triCount
  std::uint64_t h = 0xcbf29ce484222325ull;
  for (std::size_t i = 0; i < size; ++i) h = (h ^ static_cast<unsigned char>(tile[i])) * 0x100000001b3ull;
  std::memcpy(&bytes[kFirstTile + 4], &h, 8);
  write_file(file, bytes);
  return true;
}

TEST_F(FaultTest, ATamperedNavmeshCacheIsRebuiltWithOneLine) {
  const std::vector<std::string> play = {"--headless", "--data-dir", data_.string(), "--level", "1",
                                         "--vehicle",  "1",          "--seconds",    "3"};
  ASSERT_EQ(run(play).exit_code, 0);
  std::vector<fs::path> caches;
  for (const auto& e : fs::directory_iterator(data_ / "navmesh")) caches.push_back(e.path());
  ASSERT_FALSE(caches.empty());
  for (const auto& c : caches) ASSERT_TRUE(empty_first_detail_mesh(c)) << c;

  const fs::path report = root_ / "report.json";
  std::vector<std::string> again = play;
  again.insert(again.end(), {"--report", report.string()});
  const auto r = run(again);
  ASSERT_EQ(r.exit_code, 0) << r.stderr_text;
  const std::string text = robustness::read_file(report);
  std::size_t lines = 0;
  for (auto at = text.find("cached navmesh ignored, rebuilding"); at != std::string::npos;
       at = text.find("cached navmesh ignored, rebuilding", at + 1))
    ++lines;
  EXPECT_EQ(lines, caches.size());
  EXPECT_NE(text.find("has no triangles"), std::string::npos);
  // The rebuilt cache is sound: the next start reads it without a word.
  const auto third = run(again);
  ASSERT_EQ(third.exit_code, 0) << third.stderr_text;
  EXPECT_EQ(robustness::read_file(report).find("cached navmesh ignored"), std::string::npos);
}

TEST_F(FaultTest, TheAdvertLogIsRotatedAtItsCapKeepingTheNewestLines) {
  constexpr std::size_t kCap = 1024 * 1024;
  std::string old_lines;
  while (old_lines.size() < kCap - 200)
    old_lines += R"({"call": "from an earlier session"})"
                 "\n";
  write_file(data_ / "ads.jsonl", old_lines);
  const fs::path report = root_ / "report.json";
  const auto r = run({"--headless", "--data-dir", data_.string(), "--seconds", "20", "--autoplay", "--report",
                      report.string()});
  ASSERT_EQ(r.exit_code, 0) << r.stderr_text;
  EXPECT_LE(fs::file_size(data_ / "ads.jsonl"), kCap);
  ASSERT_TRUE(fs::exists(data_ / "ads.jsonl.1"));
  EXPECT_EQ(robustness::read_file(data_ / "ads.jsonl.1").substr(0, old_lines.size()), old_lines);
  // This run's calls are still in its report, and only this run's.
  const std::string text = robustness::read_file(report);
  EXPECT_NE(text.find("\"call\": \"initialize\""), std::string::npos);
  EXPECT_EQ(text.find("from an earlier session"), std::string::npos);
}

}  // namespace
