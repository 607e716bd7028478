#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "packages/analytics/jsonl_log.h"

namespace pkg {

enum class ProgressionStatus { Start, Complete, Fail };

// "start", "complete" or "fail": the status text written to the event log.
const char* to_string(ProgressionStatus status);

struct ProgressionEvent {
  ProgressionStatus status;
  std::string name;

  bool operator==(const ProgressionEvent&) const = default;
};

// Analytics client over a local sink: every call becomes one line of `analytics.jsonl` in the data dir,
// synced before the call returns, and stays listed for the run report. Events sent before initialize() are
// kept too: the template flow reports its splash screen before anything initialises the client.
class Analytics {
 public:
  struct Options {
    std::filesystem::path data_dir;  // empty: nothing is written, events are only kept in memory
    JsonlLog::LogFn log;             // receives the one line about an unwritable data dir
  };

  explicit Analytics(Options options);

  void initialize();
  bool initialized() const { return initialized_; }
  void progression_event(ProgressionStatus status, const std::string& name);

  const std::vector<ProgressionEvent>& events() const { return events_; }
  // Every line written this run (initialisations and events), for the report's `analytics`.
  std::vector<nlohmann::json> report() const { return sink_.lines(); }

 private:
  JsonlLog sink_;
  bool initialized_ = false;
  std::vector<ProgressionEvent> events_;
};

}  // namespace pkg
