/*
 * Records each call as a JSON line in the sink and keeps progression events in a typed list too,
 * whether or not initialize() has been called.
 */
#include "packages/analytics/analytics.h"

namespace pkg {
namespace {

std::filesystem::path log_file(const std::filesystem::path& data_dir) {
  // An empty directory must stay an empty path: joined with the name it would give a relative file
  // in the working directory.
  return data_dir.empty() ? std::filesystem::path() : data_dir / "analytics.jsonl";
}

}  // namespace

const char* to_string(ProgressionStatus status) {
  switch (status) {
    case ProgressionStatus::Start:
      return "start";
    case ProgressionStatus::Complete:
      return "complete";
    case ProgressionStatus::Fail:
      return "fail";
  }
  return "unknown";
}

Analytics::Analytics(Options options) : sink_(log_file(options.data_dir), std::move(options.log), true) {}

void Analytics::initialize() {
  initialized_ = true;
  sink_.append({{"type", "initialize"}});
}

void Analytics::progression_event(ProgressionStatus status, const std::string& name) {
  events_.push_back({status, name});
  sink_.append({{"type", "progression"}, {"status", to_string(status)}, {"name", name}});
}

}  // namespace pkg
