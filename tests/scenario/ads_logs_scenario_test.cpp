// The advert call log and the analytics events of a run land in the data directory, line for line as the
// report lists them, and pile up over starts; when those files cannot be written the game plays on.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tests/scenario/scenario.h"

using nlohmann::json;
using scenario::Scenario;

namespace {

std::vector<json> read_lines(const std::filesystem::path& file) {
  std::ifstream in(file);
  std::vector<json> out;
  for (std::string line; std::getline(in, line);) out.push_back(json::parse(line));
  return out;
}

// From the first screen through consent to the main menu's play button.
json to_play_button() {
  return json::array({
      {{"wait_active", "Canvas/Consent/Dialog/YesBtn"}, {"timeout", 30}},
      {{"after", 0.5}, {"press", "Canvas/Consent/Dialog/YesBtn"}},
      {{"wait_active", "Canvas/Menu/PlayBtn"}, {"timeout", 30}},
      {{"after", 0.5}, {"press", "Canvas/Menu/PlayBtn"}},
  });
}

bool has_event(const json& lines, const std::string& name) {
  for (const auto& line : lines)
    if (line.value("type", "") == "progression" && line.value("name", "") == name) return true;
  return false;
}

int log_lines_naming(const json& report, const std::string& file) {
  int n = 0;
  for (const auto& line : report["log"]) n += line.get<std::string>().find(file) != std::string::npos;
  return n;
}

}  // namespace

TEST(AdsLogsScenario, CallsAndEventsAreInTheDataDirAsReportedAndLaterStartsAppend) {
  Scenario s("ads_logs_files");
  s.args({"--memory-mb", "2048", "--seconds", "12"}).script(to_play_button());
  auto first = s.run();
  ASSERT_EQ(first.exit_code, 0) << first.stderr_text;
  ASSERT_TRUE(has_event(first.report["analytics"], "On Play")) << first.report["analytics"].dump();
  const auto dir = std::filesystem::path(first.data_dir);

  const auto analytics = read_lines(dir / "analytics.jsonl");
  EXPECT_EQ(json(analytics), first.report["analytics"]);
  // The report is taken before the run tears down; the adverts destroyed at the end follow it in the file.
  const auto ads = read_lines(dir / "ads.jsonl");
  const auto& reported = first.report["ads"];
  ASSERT_GE(ads.size(), reported.size());
  EXPECT_EQ(json(std::vector<json>(ads.begin(), ads.begin() + reported.size())), reported);
  for (auto it = ads.begin() + reported.size(); it != ads.end(); ++it)
    EXPECT_EQ(it->value("call", ""), "destroy");

  auto second = s.reset_args().args({"--memory-mb", "2048", "--frames", "120"}).run();
  ASSERT_EQ(second.exit_code, 0) << second.stderr_text;
  EXPECT_EQ(read_lines(dir / "analytics.jsonl").size(), analytics.size() + second.report["analytics"].size());
  const auto ads_after = read_lines(dir / "ads.jsonl");
  ASSERT_GE(ads_after.size(), ads.size() + second.report["ads"].size());
  EXPECT_EQ(json(std::vector<json>(ads.begin(), ads.end())),
            json(std::vector<json>(ads_after.begin(), ads_after.begin() + ads.size())));
  EXPECT_EQ(ads_after[ads.size()], second.report["ads"][0]);
}

TEST(AdsLogsScenario, UnwritableLogFilesCostOneLineEachAndTheGamePlaysOn) {
  Scenario s("ads_logs_unwritable");
  // A directory where a log file should be: nothing can open it for writing, whoever runs the test.
  std::filesystem::create_directories(std::filesystem::path(s.data_dir()) / "analytics.jsonl");
  std::filesystem::create_directories(std::filesystem::path(s.data_dir()) / "ads.jsonl");
  auto r = s.args({"--memory-mb", "2048", "--seconds", "12"}).script(to_play_button()).run();
  ASSERT_EQ(r.exit_code, 0) << r.stderr_text;
  EXPECT_EQ(log_lines_naming(r.report, "analytics.jsonl"), 1) << r.report["log"].dump();
  EXPECT_EQ(log_lines_naming(r.report, "ads.jsonl"), 1) << r.report["log"].dump();
  EXPECT_TRUE(has_event(r.report["analytics"], "On Play")) << "events are still listed for the report";
  EXPECT_EQ(r.report["scenes_loaded"].back(), "VehicleSelection") << "the player got past the menu";
}
