#pragma once

#include <cstdio>
#include <deque>
#include <filesystem>
#include <functional>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

namespace pkg {

// Writes one JSON object per line to a file (appending, flushed per line) for the run report. A file that
// cannot be opened or written costs one line on `log`; from then on lines are kept in memory and the caller
// goes on. Shared by the analytics sink and the ad network's call log.
//
// A session runs for hours, so nothing grows with it: the lines this run wrote are read back from the file
// when the report asks for them, and of a long run only the first kFirstKept and the latest kLatestKept are
// handed out, with the number left out in between. Nor does the file grow across sessions: once it would
// pass kMaxFileBytes it becomes "<file>.1" (replacing the one before) and a new file starts, so the newest
// lines are kept and the two files together stay under 2 * kMaxFileBytes.
//
// The file is opened without following a link and only if it is a regular file: a link planted in the data
// dir must not make the game append to a file elsewhere, and a FIFO must not stall it.
class JsonlLog {
 public:
  using LogFn = std::function<void(const std::string&)>;

  // An empty `file` keeps lines in memory only. `durable` also syncs each line to disk before append()
  // returns.
  JsonlLog(std::filesystem::path file, LogFn log, bool durable);
  ~JsonlLog();
  JsonlLog(const JsonlLog&) = delete;
  JsonlLog& operator=(const JsonlLog&) = delete;

  static constexpr std::size_t kFirstKept = 250;
  static constexpr std::size_t kLatestKept = 250;
  static constexpr long kMaxFileBytes = 1024 * 1024;

  void append(nlohmann::json line);
  // This run's lines in the order they came: the first ones, then the latest.
  std::vector<nlohmann::json> lines() const;
  // Lines of this run that lines() leaves out.
  std::size_t omitted() const { return count_ - std::min(count_, kFirstKept + kLatestKept); }
  bool writing() const { return file_ != nullptr; }
  const std::filesystem::path& path() const { return path_; }

 private:
  // The first and the latest texts of a stream of lines.
  struct Kept {
    std::vector<std::string> first;
    std::deque<std::string> latest;
    void add(std::string text);
    void add(const Kept& later);
  };
  bool open_file();
  void rotate();
  void fail(const std::string& what);
  Kept read_back() const;

  std::filesystem::path path_;
  LogFn log_;
  bool durable_;
  std::FILE* file_ = nullptr;
  long start_ = 0;          // where this run's lines begin in the file
  std::size_t count_ = 0;   // lines appended by this run
  Kept memory_;             // lines that found no file
  Kept rotated_;            // this run's lines in files rotated away since it started
};

}  // namespace pkg
