// Recorded plays of the real binary: a level played headless is kept as a replay file, plays back with every
// second's state as recorded, and plays the same from the same keys; a changed input is caught at the first
// second it shows, and files the game cannot trust are refused with one line.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "app/replay_file.h"
#include "tests/support/scratch_dir.h"
#include "tests/support/shell.h"

namespace {

namespace fs = std::filesystem;

// Runs the built game through the shell and judges it by exit code, output and the files it
// leaves. The fixture lets the autopilot record a level into a scratch folder; the tests then
// replay that file as it is, or read it, change it, write it back and replay the result. Across
// these tests a replay exits with 0 when it matches, 1 when the state differs and 2 when the file
// is refused.
struct Outcome {
  int exit_code = -1;
  std::string out, err;
};

using testsupport::quoted;
using testsupport::slurp;

// A closing line break adds no empty entry, so a one-line message counts as exactly one line.
std::vector<std::string> lines(const std::string& text) {
  std::vector<std::string> out;
  std::istringstream in(text);
  for (std::string l; std::getline(in, l);) out.push_back(l);
  return out;
}

// GoogleTest builds a new fixture for each test, so no test sees another's recordings.
class Replays : public ::testing::Test {
 protected:
  testsupport::ScratchDir dir{"replays"};

  // Each argument is quoted because the command passes through a shell, where a space in a path
  // would split it. Both output files are overwritten by the next call, so their text is read into
  // the result at once.
  Outcome mallcart(const std::vector<std::string>& args) {
    std::string command = quoted(MALLCART_BINARY);
    for (const std::string& a : args) command += " " + quoted(a);
    command += " >" + quoted((dir / "out.txt").string()) + " 2>" + quoted((dir / "err.txt").string());
    Outcome r;
    const int status = std::system(command.c_str());
    // Anything but a normal exit becomes -1, which matches none of the codes the tests expect.
    r.exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    r.out = slurp(dir / "out.txt");
    r.err = slurp(dir / "err.txt");
    return r;
  }
  // The autopilot plays `level` from a direct start until its result, recorded into `file`.
  Outcome record(int level, const fs::path& data, const fs::path& file) {
    // The --seconds value bounds a play that never reaches a result, so the test cannot wait on it
    // forever.
    return mallcart({"--headless", "--level", std::to_string(level), "--vehicle", "1", "--autoplay",
                     "--exit-on-result", "--seconds", "300", "--data-dir", data.string(), "--record",
                     file.string()});
  }
  // A file that fails to read marks the test failed and yields an empty Replay, so callers check
  // the number of samples before indexing them.
  app::replay::Replay read(const fs::path& file) {
    auto r = app::replay::read_file(file.string());
    EXPECT_TRUE(r) << r.error().text();
    return r ? *r : app::replay::Replay{};
  }
  // Returns void because ASSERT_TRUE needs that. A failure leaves this helper only; the calling
  // test goes on.
  void write(const fs::path& file, const app::replay::Replay& r) {
    const auto written = app::replay::write_file(file.string(), r);
    ASSERT_TRUE(written) << written.error().text();
  }
};

TEST_F(Replays, ALevelPlayedTwiceFromTheSameKeysGivesTheSameFileAndReplaysAsRecorded) {
  ASSERT_FALSE(dir.path().empty());
  ASSERT_EQ(record(2, dir / "a", dir / "a.mcreplay").exit_code, 0);
  // The second play gets a data folder of its own, so nothing the first one saved can change how
  // it starts.
  ASSERT_EQ(record(2, dir / "b", dir / "b.mcreplay").exit_code, 0);
  const std::string a = slurp(dir / "a.mcreplay");
  ASSERT_FALSE(a.empty());
  // Compared inside EXPECT_TRUE so that a failure prints the message and not two binary files.
  EXPECT_TRUE(a == slurp(dir / "b.mcreplay")) << "two plays from the same keys wrote different files";
  // --record took the play: nothing else went into the data folder's replays.
  EXPECT_FALSE(fs::exists(dir / "a" / "replays"));

  const app::replay::Replay play = read(dir / "a.mcreplay");
  EXPECT_EQ(play.level, 2);
  EXPECT_EQ(play.cart, 1);
  EXPECT_EQ(play.result, "complete");
  EXPECT_GT(play.time_left, 0.0f);
  ASSERT_GT(play.samples.size(), 5u);
  EXPECT_FALSE(play.samples.front().civilians.empty()) << "the state checked leaves the civilians out";
  EXPECT_GT(play.samples.back().coins, play.samples.front().coins) << "the level paid nothing while recorded";

  const Outcome replay = mallcart(
      {"replay", (dir / "a.mcreplay").string(), "--headless", "--report", (dir / "report.json").string()});
  EXPECT_EQ(replay.exit_code, 0) << replay.err;
  EXPECT_NE(
      replay.out.find(std::to_string(play.samples.size()) + " seconds checked, every state as recorded"),
      std::string::npos)
      << replay.out;
  EXPECT_NE(slurp(dir / "report.json").find("\"level_result\": \"complete\""), std::string::npos);
}

TEST_F(Replays, AChangedInputStopsAtTheFirstSecondItShowsIn) {
  ASSERT_FALSE(dir.path().empty());
  ASSERT_EQ(record(1, dir / "data", dir / "good.mcreplay").exit_code, 0);
  app::replay::Replay play = read(dir / "good.mcreplay");
  // The fifth sample has to exist, because it is the one expected to differ.
  ASSERT_GT(play.samples.size(), 6u);
  // From just after the fourth second the throttle is held back: the cart stands where it drove on.
  const app::replay::Sample& before = play.samples[3];
  // Starts at the frame of the fourth sample, so the first four checks still agree and samples[4]
  // is the first that can show the change. Only throttle events already recorded are set to zero;
  // steering and frame times stay.
  for (std::size_t f = before.frame; f < play.frames.size(); ++f)
    for (app::replay::Event& e : play.frames[f].events)
      if (e.kind == app::replay::Event::Kind::Axis && e.name == "throttle") e.value.x = 0.0f;
  // Writing it through the encoder gives a whole, readable file, so the replay gets as far as
  // comparing states.
  write(dir / "changed.mcreplay", play);

  const Outcome r = mallcart({"replay", (dir / "changed.mcreplay").string(), "--headless"});
  EXPECT_EQ(r.exit_code, 1);
  const auto err = lines(r.err);
  ASSERT_EQ(err.size(), 1u) << r.err;
  // Built from the recorded sample, so the message must give both the right second and the right
  // frame, and name the cart pose as what differs.
  const std::string second = "second " + std::to_string(play.samples[4].second) + " (frame " +
                             std::to_string(play.samples[4].frame) + ") differs: the cart pose";
  EXPECT_NE(err[0].find(second), std::string::npos) << err[0];
  EXPECT_NE(err[0].find("changed.mcreplay"), std::string::npos) << err[0];

  // --replay-check goes through a folder and names the play that differs.
  fs::create_directories(dir / "check");
  fs::copy_file(dir / "good.mcreplay", dir / "check" / "1-good.mcreplay");
  fs::copy_file(dir / "changed.mcreplay", dir / "check" / "2-changed.mcreplay");
  const Outcome check = mallcart({"--replay-check", (dir / "check").string()});
  EXPECT_EQ(check.exit_code, 1);
  EXPECT_NE(check.err.find("2-changed.mcreplay: " + second), std::string::npos) << check.err;
  // The play that matched must not be mentioned among the errors; it shows only in the count of 1
  // out of 2.
  EXPECT_EQ(check.err.find("1-good"), std::string::npos) << check.err;
  EXPECT_NE(check.out.find("1 of 2 plays as recorded"), std::string::npos) << check.out;
}

TEST_F(Replays, FilesItCannotTrustAreRefusedWithOneLine) {
  ASSERT_FALSE(dir.path().empty());
  ASSERT_EQ(record(1, dir / "data", dir / "good.mcreplay").exit_code, 0);
  const std::string good = slurp(dir / "good.mcreplay");
  std::string other_version = good;
  other_version[4] = 9;
  app::replay::Replay other_build = read(dir / "good.mcreplay");
  // Only the build name changes and the file is encoded afresh, so the refusal can come from
  // nothing but the build.
  other_build.build = "mallcart 9.9 x86_64";
  write(dir / "other-build.mcreplay", other_build);
  const struct {
    const char* name;
    std::string bytes;  // empty: already written
    const char* message;
  } cases[] = {
      {"truncated.mcreplay", good.substr(0, good.size() * 2 / 3), "damaged or truncated"},
      {"other-version.mcreplay", other_version, "replay format version 9, this build reads version 1"},
      {"other-build.mcreplay", "", "recorded by \"mallcart 9.9 x86_64\", this is \"mallcart"},
  };
  for (const auto& c : cases) {
    // The temporary stream closes at the end of this statement, so the bytes are on disk before
    // the game opens the file.
    if (!c.bytes.empty()) std::ofstream(dir / c.name, std::ios::binary) << c.bytes;
    const Outcome r = mallcart({"replay", (dir / c.name).string(), "--headless"});
    EXPECT_EQ(r.exit_code, 2) << c.name;
    const auto err = lines(r.err);
    ASSERT_EQ(err.size(), 1u) << c.name << ": " << r.err;
    // Finding the text at position 0 means the line starts with the program's name and the file's
    // full path.
    EXPECT_EQ(err[0].rfind("mallcart: " + (dir / c.name).string() + ": ", 0), 0u) << err[0];
    EXPECT_NE(err[0].find(c.message), std::string::npos) << err[0];
  }
}

TEST_F(Replays, EveryLevelOfARunIsKeptAndTheNewestFiftyStay) {
  ASSERT_FALSE(dir.path().empty());
  const fs::path kept = dir / "data" / "replays";
  fs::create_directories(kept);
  // Seeds five files more than the fifty that may stay. Their names begin with a date in 2000, so
  // they sort before the new plays, and they differ only in the two digits of i.
  for (int i = 0; i < 55; ++i) {
    char name[64];
    std::snprintf(name, sizeof name, "20000101-0000%02d-000-level01-cart1.mcreplay", i);
    std::ofstream(kept / name) << "old";
  }
  // Has another extension, so clearing out old plays must leave it alone and it must not count
  // towards the fifty.
  std::ofstream(kept / "notes.txt") << "not a replay";
  // From the main menu: the autopilot goes through the menus and plays the first levels.
  const Outcome r =
      mallcart({"--headless", "--autoplay", "--seconds", "75", "--data-dir", (dir / "data").string()});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(kept))
    if (e.path().extension() == ".mcreplay") names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  ASSERT_EQ(names.size(), 50u);
  EXPECT_TRUE(fs::exists(kept / "notes.txt"));
  // The run's plays are the newest; the oldest of the earlier ones went.
  int played = 0;
  // A name that does not start with 2000 was written by this run.
  for (const std::string& n : names)
    if (n.rfind("2000", 0) != 0) ++played;
  EXPECT_GE(played, 3) << "a minute and more of autoplay records its first levels";
  char oldest[64];
  // The seeded files left are 50 - played, and they must be the latest ones. With 3 new plays, 47
  // of the 55 stay, so 00 to 07 are gone and the first name left holds 08.
  std::snprintf(oldest, sizeof oldest, "20000101-0000%02d-000-level01-cart1.mcreplay", 55 - (50 - played));
  EXPECT_EQ(names.front(), oldest);
  ASSERT_NE(names.back().find("-level0"), std::string::npos);
  // The last name is the newest play, which the 75-second limit may have stopped before its
  // result; it must replay cleanly all the same.
  const Outcome check = mallcart({"replay", (kept / names.back()).string(), "--headless"});
  EXPECT_EQ(check.exit_code, 0) << check.err;
}

}  // namespace
