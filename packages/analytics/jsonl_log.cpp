#include "packages/analytics/jsonl_log.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <fstream>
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
  if (!file_) {
    fail(std::strerror(errno));
    return;
  }
  // Earlier runs' lines stay in the file; this run's report starts after them.
  if (std::fseek(file_, 0, SEEK_END) != 0 || (start_ = std::ftell(file_)) < 0) fail(std::strerror(errno));
}

JsonlLog::~JsonlLog() {
  if (file_) std::fclose(file_);
}

void JsonlLog::Kept::add(std::string text) {
  if (first.size() < kFirstKept) {
    first.push_back(std::move(text));
    return;
  }
  latest.push_back(std::move(text));
  if (latest.size() > kLatestKept) latest.pop_front();
}

void JsonlLog::fail(const std::string& what) {
  if (file_) {
    std::fflush(file_);
    memory_ = read_back();  // what reached the file is still this run's
    std::fclose(file_);
  }
  file_ = nullptr;
  if (log_) log_("cannot write " + path_.string() + ": " + what + "; its lines are kept for the report only");
}

JsonlLog::Kept JsonlLog::read_back() const {
  Kept kept;
  std::ifstream in(path_, std::ios::binary);
  in.seekg(start_);
  for (std::string text; std::getline(in, text);)
    if (!text.empty()) kept.add(std::move(text));
  return kept;
}

void JsonlLog::append(nlohmann::json line) {
  std::string text = line.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
  ++count_;
  if (file_) {
    text += '\n';
    errno = 0;
    bool ok = std::fwrite(text.data(), 1, text.size(), file_) == text.size() && std::fflush(file_) == 0;
    if (ok && durable_) ok = ::fsync(fileno(file_)) == 0;
    if (ok) return;
    text.pop_back();
    // The failed line may be in the file in part; it is kept whole in memory.
    fail(errno ? std::strerror(errno) : "write failed");
  }
  memory_.add(std::move(text));
}

std::vector<nlohmann::json> JsonlLog::lines() const {
  const Kept kept = file_ ? read_back() : memory_;
  std::vector<nlohmann::json> out;
  out.reserve(kept.first.size() + kept.latest.size());
  auto parse = [&out](const std::string& text) {
    auto line = nlohmann::json::parse(text, nullptr, false);
    if (!line.is_discarded()) out.push_back(std::move(line));
  };
  for (const std::string& text : kept.first) parse(text);
  for (const std::string& text : kept.latest) parse(text);
  return out;
}

}  // namespace pkg
