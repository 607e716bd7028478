#pragma once

#include <cstdio>
#include <filesystem>
#include <functional>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

namespace pkg {

// Writes one JSON object per line to a file (appending, flushed per line) and keeps lines in memory for the
// run report. A file that cannot be opened or written costs one line on `log`; lines are still kept in
// memory and the caller goes on. Shared by the analytics sink and the ad network's call log.
//
// A session that runs for hours writes thousands of lines; memory keeps the first kFirstKept and the latest
// kLatestKept of them (the file keeps all) and counts the ones dropped in between.
class JsonlLog {
 public:
  using LogFn = std::function<void(const std::string&)>;

  // An empty `file` keeps lines in memory only. `durable` also syncs each line to disk before append()
  // returns.
  JsonlLog(std::filesystem::path file, LogFn log, bool durable);
  ~JsonlLog();
  JsonlLog(const JsonlLog&) = delete;
  JsonlLog& operator=(const JsonlLog&) = delete;

  static constexpr std::size_t kFirstKept = 500;
  static constexpr std::size_t kLatestKept = 500;

  void append(nlohmann::json line);
  // The kept lines in the order they came: the first ones, then the latest.
  const std::vector<nlohmann::json>& lines() const { return lines_; }
  std::size_t omitted() const { return omitted_; }
  bool writing() const { return file_ != nullptr; }
  const std::filesystem::path& path() const { return path_; }

 private:
  void fail(const std::string& what);

  std::filesystem::path path_;
  LogFn log_;
  bool durable_;
  std::FILE* file_ = nullptr;
  std::vector<nlohmann::json> lines_;
  std::size_t omitted_ = 0;
};

}  // namespace pkg
