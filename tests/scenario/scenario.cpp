/*
 * Starts the game binary in a private scratch directory and turns what it leaves behind into a
 * Result. Calls to args() and script() only collect command-line arguments; run() puts the fixed
 * headless flags in front of them, waits for the process and reads back its stderr and JSON
 * report. The arguments stay until reset_args(), and the directory lives as long as the Scenario,
 * so saved state passes from one run() to the next. The two free functions look things up in a
 * report and also accept one that is null.
 */
#include "tests/scenario/scenario.h"

#include "tests/robustness/mallcart_child.h"
#include "tests/support/scratch_dir.h"

#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <utility>

namespace fs = std::filesystem;

namespace scenario {

Scenario::Scenario(const std::string& name) {
  const fs::path dir = testsupport::make_scratch_dir("scenario-" + name);
  if (dir.empty()) throw std::runtime_error("cannot make a scratch directory for scenario " + name);
  data_dir_ = dir.string();
}

Scenario::~Scenario() {
  // Kept on request so a failing run can be looked at by hand.
  if (!std::getenv("MALLCART_KEEP_SCENARIOS")) {
    // The error_code overload reports a failed removal through ec, so no filesystem error is
    // thrown out of the destructor.
    std::error_code ec;
    fs::remove_all(data_dir_, ec);
  }
}

Scenario& Scenario::args(std::initializer_list<std::string> more) {
  args_.insert(args_.end(), more.begin(), more.end());
  return *this;
}

Scenario& Scenario::args(const std::vector<std::string>& more) {
  args_.insert(args_.end(), more.begin(), more.end());
  return *this;
}

Scenario& Scenario::script(const nlohmann::json& steps) {
  // Counted across the whole process, so a second script in the same directory gets a new file
  // name instead of overwriting the first.
  static std::atomic<int> scripts{0};
  fs::path file = fs::path(data_dir_) / ("script-" + std::to_string(scripts++) + ".json");
  std::ofstream(file) << steps.dump(2);
  args_.push_back("--script");
  args_.push_back(file.string());
  return *this;
}

Scenario& Scenario::reset_args() {
  args_.clear();
  return *this;
}

Result Scenario::run() const {
  Result result;
  result.data_dir = data_dir_;
  const fs::path report = fs::path(data_dir_) / "report.json";
  const fs::path errors = fs::path(data_dir_) / "stderr.txt";
  // A report from an earlier run in this directory would otherwise be taken for this run's when
  // the binary writes none. Removing a file that does not exist is not an error.
  fs::remove(report);

  std::vector<std::string> args = {"--headless", "--data-dir", data_dir_, "--report", report.string()};
  args.insert(args.end(), args_.begin(), args_.end());
  robustness::Finished finished = robustness::run_mallcart(args, errors);
  result.exit_code = finished.exit_code;
  result.stderr_text = std::move(finished.stderr_text);
  // Exceptions are off, so malformed JSON gives a discarded value. That is neither null nor an
  // object, and a test's is_object() check fails on it.
  if (fs::exists(report)) result.report = nlohmann::json::parse(robustness::read_file(report), nullptr, false);
  return result;
}

long long saved_key(const nlohmann::json& report, const std::string& key, long long fallback) {
  if (!report.is_object() || !report.contains("keys") || !report["keys"].contains(key)) return fallback;
  return report["keys"][key].get<long long>();
}

bool logged(const nlohmann::json& report, const std::string& text) {
  if (!report.is_object() || !report.contains("log")) return false;
  for (const auto& line : report["log"])
    if (line.is_string() && line.get<std::string>().find(text) != std::string::npos) return true;
  return false;
}

}  // namespace scenario
