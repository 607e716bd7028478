/*
 * Checks the progression-event recorder and the JSON-lines log class against real files in a
 * scratch directory. The recorder tests compare three views of the same events: the typed list,
 * the in-memory report and the lines read back from disk. The last two tests use the log directly
 * to check its limits, where memory drops lines from the middle and a full file is rotated.
 */
#include "packages/analytics/analytics.h"
#include "packages/analytics/jsonl_log.h"

#include <gtest/gtest.h>

#include <fstream>

#include "tests/support/scratch_dir.h"

namespace {

std::vector<nlohmann::json> read_lines(const std::filesystem::path& file) {
  std::ifstream in(file);
  std::vector<nlohmann::json> out;
  for (std::string line; std::getline(in, line);) out.push_back(nlohmann::json::parse(line));
  return out;
}

class AnalyticsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_FALSE(root_.path().empty());
    // Not made yet inside the scratch root: the code under test makes it.
    dir_ = root_ / ::testing::UnitTest::GetInstance()->current_test_info()->name();
  }
  testsupport::ScratchDir root_{"analytics"};
  // The callback captures the fixture, not the returned object, so the result can be moved freely
  // and several recorders of one test share log_.
  pkg::Analytics make(std::filesystem::path data_dir) {
    return pkg::Analytics({std::move(data_dir), [this](const std::string& l) { log_.push_back(l); }});
  }
  std::filesystem::path dir_;
  std::vector<std::string> log_;
};

TEST_F(AnalyticsTest, EventsAreWrittenWithTheirStatusAndListed) {
  auto analytics = make(dir_);
  analytics.initialize();
  analytics.progression_event(pkg::ProgressionStatus::Start, "On Play");
  analytics.progression_event(pkg::ProgressionStatus::Complete, "On Level3Complete");
  analytics.progression_event(pkg::ProgressionStatus::Fail, "On Level3Fail");

  EXPECT_TRUE(analytics.initialized());
  EXPECT_EQ(analytics.events(),
            (std::vector<pkg::ProgressionEvent>{{pkg::ProgressionStatus::Start, "On Play"},
                                                {pkg::ProgressionStatus::Complete, "On Level3Complete"},
                                                {pkg::ProgressionStatus::Fail, "On Level3Fail"}}));
  auto lines = read_lines(dir_ / "analytics.jsonl");
  // Three events and the line that initialize() writes for itself.
  ASSERT_EQ(lines.size(), 4u);
  EXPECT_EQ(lines[0], (nlohmann::json{{"type", "initialize"}}));
  EXPECT_EQ(lines[2],
            (nlohmann::json{{"type", "progression"}, {"status", "complete"}, {"name", "On Level3Complete"}}));
  EXPECT_EQ(lines[3]["status"], "fail");
  // Read while the recorder is still alive, so lines must reach the file without waiting for its
  // destruction.
  EXPECT_EQ(lines, analytics.report());
  EXPECT_TRUE(log_.empty());
}

TEST_F(AnalyticsTest, LaterRunsAppendAndEventsBeforeInitialiseAreKept) {
  // The temporary is gone at the end of this statement and plays the part of an earlier run. It
  // was never initialised, yet its event is kept.
  make(dir_).progression_event(pkg::ProgressionStatus::Start, "Splash");
  auto second = make(dir_);
  EXPECT_FALSE(second.initialized());
  second.progression_event(pkg::ProgressionStatus::Start, "Main Menu");
  auto lines = read_lines(dir_ / "analytics.jsonl");
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0]["name"], "Splash");
  EXPECT_EQ(lines[1]["name"], "Main Menu");
  // The report covers this run only, although the file holds both lines.
  EXPECT_EQ(second.report().size(), 1u);
}

TEST_F(AnalyticsTest, UnwritableDataDirLogsOneLineAndKeepsEventsForTheReport) {
  std::filesystem::create_directories(dir_);
  std::ofstream(dir_ / "file") << "x";
  // The data directory is a regular file here, so analytics.jsonl cannot be created below it.
  auto analytics = make(dir_ / "file");
  for (int i = 0; i < 3; ++i) analytics.progression_event(pkg::ProgressionStatus::Start, "e");
  // The failure is reported once, not once per event.
  ASSERT_EQ(log_.size(), 1u);
  EXPECT_NE(log_[0].find((dir_ / "file" / "analytics.jsonl").string()), std::string::npos) << log_[0];
  EXPECT_EQ(analytics.events().size(), 3u);
  EXPECT_EQ(analytics.report().size(), 3u);
}

TEST_F(AnalyticsTest, NoDataDirKeepsEventsInMemoryOnly) {
  auto analytics = make({});
  analytics.progression_event(pkg::ProgressionStatus::Start, "e");
  EXPECT_EQ(analytics.report().size(), 1u);
  EXPECT_TRUE(log_.empty());
}

// Hours of play write thousands of lines: memory holds the first and the latest, the file holds every one.
TEST_F(AnalyticsTest, LongLogsKeepTheirFirstAndLatestLinesInMemoryAndAllInTheFile) {
  // Seven lines more than memory holds, so exactly seven must be left out of the middle.
  const std::size_t total = pkg::JsonlLog::kFirstKept + pkg::JsonlLog::kLatestKept + 7;
  {
    pkg::JsonlLog log(dir_ / "long.jsonl", nullptr, false);
    for (std::size_t i = 0; i < total; ++i) log.append({{"n", i}});
    const auto& kept = log.lines();
    ASSERT_EQ(kept.size(), pkg::JsonlLog::kFirstKept + pkg::JsonlLog::kLatestKept);
    EXPECT_EQ(log.omitted(), 7u);
    EXPECT_EQ(kept.front()["n"], 0);
    EXPECT_EQ(kept[pkg::JsonlLog::kFirstKept - 1]["n"], pkg::JsonlLog::kFirstKept - 1);
    // With F first lines kept, numbers F to F+6 are dropped, so the entry after F-1 is F+7.
    EXPECT_EQ(kept[pkg::JsonlLog::kFirstKept]["n"], pkg::JsonlLog::kFirstKept + 7);  // the gap
    EXPECT_EQ(kept.back()["n"], total - 1);
  }
  EXPECT_EQ(read_lines(dir_ / "long.jsonl").size(), total);
}

// A long session rotates its file more than once: each file stays under the cap, the newest lines stay on
// disk, and this run's report still starts with its first lines and ends with its latest.
TEST_F(AnalyticsTest, AFullLogRotatesKeepingTheNewestLinesAndTheRunsReport) {
  const std::string padding(2000, 'x');
  // Each line is longer than its 2000 bytes of padding, so this many lines exceed twice the file
  // cap by some 600,000 bytes and need at least a third file.
  const std::size_t total = 2 * pkg::JsonlLog::kMaxFileBytes / 2000 + 300;  // past two rotations
  const auto file = dir_ / "ads.jsonl";
  {
    pkg::JsonlLog log(
        file, [this](const std::string& l) { log_.push_back(l); }, false);
    for (std::size_t i = 0; i < total; ++i) log.append({{"n", i}, {"pad", padding}});
    const auto kept = log.lines();
    ASSERT_EQ(kept.size(), pkg::JsonlLog::kFirstKept + pkg::JsonlLog::kLatestKept);
    EXPECT_EQ(kept.front()["n"], 0);
    EXPECT_EQ(kept.back()["n"], total - 1);
    EXPECT_EQ(log.omitted(), total - kept.size());
  }
  // The streamed text is evaluated only when the expectation fails, so front() is not called on an
  // empty vector.
  EXPECT_TRUE(log_.empty()) << log_.front();
  auto older = file;
  // Appending with += extends the file name to "ads.jsonl.1"; the / operator would name a child of
  // ads.jsonl instead.
  older += ".1";
  ASSERT_TRUE(std::filesystem::exists(older));
  EXPECT_LE(std::filesystem::file_size(file), static_cast<std::uintmax_t>(pkg::JsonlLog::kMaxFileBytes));
  EXPECT_LE(std::filesystem::file_size(older), static_cast<std::uintmax_t>(pkg::JsonlLog::kMaxFileBytes));
  const auto newest = read_lines(file);
  const auto before = read_lines(older);
  ASSERT_FALSE(newest.empty());
  ASSERT_FALSE(before.empty());
  EXPECT_EQ(newest.back()["n"], total - 1);
  // The older file ends on the number just before the newer one's first, so the rotation neither
  // lost nor repeated a line.
  EXPECT_EQ(before.back()["n"].get<std::size_t>() + 1, newest.front()["n"].get<std::size_t>());
}

}  // namespace
