#include "packages/analytics/jsonl_log.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <system_error>
#include <utility>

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
  if (!open_file()) return;
  // Earlier runs' lines stay in the file; this run's report starts after them.
  if (std::fseek(file_, 0, SEEK_END) != 0 || (start_ = std::ftell(file_)) < 0) fail(std::strerror(errno));
}

bool JsonlLog::open_file() {
  // Non-blocking only for the open itself, so a FIFO in its place cannot stall the game.
  const int fd =
      ::open(path_.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK, 0644);
  if (fd < 0) {
    const int err = errno;
    if (err == ELOOP) {
      file_ = nullptr;
      if (log_)
        log_(path_.string() +
             " is a symbolic link, which is never written through; its lines are kept for the report only");
      return false;
    }
    fail(std::strerror(err));
    return false;
  }
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    fail("it is not a regular file");
    return false;
  }
  ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  file_ = ::fdopen(fd, "ab");
  if (!file_) {
    ::close(fd);
    fail(std::strerror(errno));
    return false;
  }
  return true;
}

// The file as it stands becomes "<file>.1" and a new one starts; this run's lines so far are carried along
// in memory (only the first and the latest are kept anyway).
void JsonlLog::rotate() {
  std::fflush(file_);
  rotated_.add(read_back());
  std::fclose(file_);
  file_ = nullptr;
  start_ = 0;
  std::filesystem::path old = path_;
  old += ".1";
  if (std::rename(path_.c_str(), old.c_str()) != 0) {
    memory_ = std::exchange(rotated_, {});
    if (log_)
      log_("cannot rotate " + path_.string() + ": " + std::strerror(errno) +
           "; its lines are kept for the report only");
    return;
  }
  if (!open_file()) {
    memory_.add(std::exchange(rotated_, {}));
  }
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

void JsonlLog::Kept::add(const Kept& later) {
  for (const auto& text : later.first) add(text);
  for (const auto& text : later.latest) add(text);
}

void JsonlLog::fail(const std::string& what) {
  if (file_) {
    std::fflush(file_);
    memory_ = std::exchange(rotated_, {});  // what reached the files is still this run's
    memory_.add(read_back());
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
  if (file_ && std::ftell(file_) + static_cast<long>(text.size()) + 1 > kMaxFileBytes &&
      std::ftell(file_) > 0)
    rotate();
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
  Kept kept = memory_;
  if (file_) {
    kept = rotated_;
    kept.add(read_back());
  }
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
