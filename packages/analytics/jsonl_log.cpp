#include "packages/analytics/jsonl_log.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <system_error>

namespace pkg {

JsonlLog::JsonlLog(std::filesystem::path file, LogFn log, bool durable)
    : path_(std::move(file)), log_(std::move(log)), durable_(durable) {
  if (path_.empty()) return;
  std::error_code ec;
  if (path_.has_parent_path()) std::filesystem::create_directories(path_.parent_path(), ec);
  if (ec) {
    fail(ec.message());
    return;
  }
  file_ = std::fopen(path_.c_str(), "ab");
  if (!file_) fail(std::strerror(errno));
}

JsonlLog::~JsonlLog() {
  if (file_) std::fclose(file_);
}

void JsonlLog::fail(const std::string& what) {
  if (file_) std::fclose(file_);
  file_ = nullptr;
  if (log_) log_("cannot write " + path_.string() + ": " + what + "; its lines are kept for the report only");
}

void JsonlLog::append(nlohmann::json line) {
  if (file_) {
    std::string text = line.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) + "\n";
    errno = 0;
    bool ok = std::fwrite(text.data(), 1, text.size(), file_) == text.size() && std::fflush(file_) == 0;
    if (ok && durable_) ok = ::fsync(fileno(file_)) == 0;
    if (!ok) fail(errno ? std::strerror(errno) : "write failed");
  }
  lines_.push_back(std::move(line));
  if (lines_.size() > kFirstKept + kLatestKept) {
    lines_.erase(lines_.begin() + static_cast<std::ptrdiff_t>(kFirstKept));
    ++omitted_;
  }
}

}  // namespace pkg
