#include "engine/store/settings_store.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <fstream>
#include <limits>
#include <map>
#include <system_error>

#include "engine/base/one_line.h"

namespace engine {
namespace {

namespace fs = std::filesystem;

enum class Outcome { ok, in_use, damaged, foreign, failed };

struct Attempt {
  Outcome outcome = Outcome::ok;
  std::string reason;
  int code = SQLITE_OK;  // the SQLite result behind a failure
};

// While SQLite reads the file's own contents with our fixed statements, an error that is not about the
// disk, the descriptors or the lock can only come from what the file holds: a record that claims gigabytes
// (out of memory), a schema SQLite cannot parse (SQL error), a value too big or of the wrong kind. That is
// positive evidence of damage. Our store is a few kilobytes, so running out of memory on it is not a real
// shortage either.
Attempt reading_contents(Attempt a) {
  if (a.outcome != Outcome::failed) return a;
  switch (a.code & 0xff) {
    case SQLITE_NOMEM:
    case SQLITE_ERROR:
    case SQLITE_SCHEMA:
    case SQLITE_TOOBIG:
    case SQLITE_CONSTRAINT:
    case SQLITE_MISMATCH:
    case SQLITE_FORMAT:
    case SQLITE_RANGE:
      a.outcome = Outcome::damaged;
      break;
    default:
      break;
  }
  return a;
}

// Only SQLite's own verdict that the file is damaged moves it aside. Everything else (an I/O error, a full
// disk, too few descriptors, no permission, a read-only file) is a passing condition of the machine, not of
// the file: moving a healthy store aside for it would hide the player's progress behind a fresh one.
Outcome classify(int rc) {
  switch (rc & 0xff) {
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
      return Outcome::in_use;
    case SQLITE_CORRUPT:
    case SQLITE_NOTADB:
      return Outcome::damaged;
    default:
      return Outcome::failed;
  }
}

std::string utc_stamp(std::chrono::system_clock::time_point t) {
  const std::time_t secs = std::chrono::system_clock::to_time_t(t);
  std::tm tm{};
  gmtime_r(&secs, &tm);
  char buf[32];
  std::strftime(buf, sizeof buf, "%Y%m%dT%H%M%SZ", &tm);
  return buf;
}

fs::path with_suffix(const fs::path& p, std::string_view suffix) {
  fs::path out = p;
  out += std::string(suffix);
  return out;
}

bool exists_no_throw(const fs::path& p) {
  std::error_code ec;
  return fs::symlink_status(p, ec).type() != fs::file_type::not_found && !ec;
}

// Rename that refuses to replace an existing target, so a moved-aside file is never overwritten.
int rename_no_replace(const fs::path& from, const fs::path& to) {
#ifndef __EMSCRIPTEN__  // the browser's file system has no renameat2; the page is its only writer
  if (renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return 0;
  if (errno != EINVAL && errno != ENOSYS) return errno;
#endif
  // Filesystem without RENAME_NOREPLACE: we hold the store lock, so only foreign processes could race.
  if (exists_no_throw(to)) return EEXIST;
  return std::rename(from.c_str(), to.c_str()) == 0 ? 0 : errno;
}

const char* const kSidecars[] = {"-wal", "-shm"};

// Compared verbatim with the stored schema: a table of any other shape is not ours.
constexpr const char* kCreateTable =
    "CREATE TABLE settings ("
    " key TEXT PRIMARY KEY NOT NULL,"
    " value INTEGER NOT NULL CHECK (value BETWEEN -2147483648 AND 2147483647)"
    ") STRICT, WITHOUT ROWID";

}  // namespace

struct SettingsStore::Impl {
  LogFn log;
  ClockFn now;
  fs::path path;
  int lock_fd = -1;
  sqlite3* db = nullptr;
  sqlite3_stmt* upsert = nullptr;
  std::map<std::string, std::int32_t, std::less<>> values;
  int trace_fd = -1;
  FlushFn flush;

  // One line per write(2): a line shorter than PIPE_BUF reaches a pipe whole, and a regular file opened
  // for appending gets it in one piece.
  void trace(const char* stage, std::string_view key, std::int32_t value, std::string_view mark) const {
    if (trace_fd < 0) return;
    std::string line = std::string(stage) + " " + quoted_line(key) + " " + std::to_string(value) +
                       (mark.empty() ? "" : " " + one_line(mark)) + "\n";
    const char* at = line.data();
    std::size_t left = line.size();
    while (left > 0) {
      const ssize_t n = ::write(trace_fd, at, left);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) return;  // a closed reader must not stop the game
      at += n;
      left -= static_cast<std::size_t>(n);
    }
  }

  void emit(std::string line) const {
    if (log) log(one_line(std::move(line)));
  }

  std::string name() const { return "settings store " + path.string(); }

  void close_db() {
    sqlite3_finalize(upsert);
    upsert = nullptr;
    sqlite3_close_v2(db);
    db = nullptr;
  }

  void release_lock() {
    if (lock_fd >= 0) ::close(lock_fd);
    lock_fd = -1;
  }

  Attempt sqlite_failure(int rc, std::string_view during) const {
    const char* msg = db ? sqlite3_errmsg(db) : sqlite3_errstr(rc);
    return {classify(rc), std::string(during) + ": " + msg, rc};
  }

  // Runs one statement and hands each row to `row`; the first failure is returned.
  template <class RowFn>
  Attempt run(const char* sql, RowFn&& row) {
    sqlite3_stmt* stmt = nullptr;
    int rc = sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr);
    if (rc != SQLITE_OK) {
      Attempt a = sqlite_failure(rc, sql);
      sqlite3_finalize(stmt);
      return a;
    }
    Attempt result;
    while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
      result = row(stmt);
      if (result.outcome != Outcome::ok) break;
    }
    if (result.outcome == Outcome::ok && rc != SQLITE_DONE) result = sqlite_failure(rc, sql);
    sqlite3_finalize(stmt);
    return result;
  }

  Attempt run(const char* sql) {
    return run(sql, [](sqlite3_stmt*) { return Attempt{}; });
  }

  // Checks the file before SQLite opens it: SQLite deletes the journal beside a file it cannot read,
  // and that journal may hold the newest values, so a foreign file must be moved away untouched.
  Attempt check_header() const {
    std::error_code ec;
    const fs::file_status st = fs::symlink_status(path, ec);
    if (st.type() == fs::file_type::not_found) return {};
    if (st.type() != fs::file_type::regular) return {Outcome::failed, "it is not a regular file"};
    std::ifstream in(path, std::ios::binary);
    if (!in) return {};  // missing (created below) or unopenable (SQLite reports it)
    unsigned char header[20] = {};
    in.read(reinterpret_cast<char*>(header), sizeof header);
    if (in.gcount() == 0) return {};  // an empty file is an empty database
    if (in.gcount() < 16 || std::memcmp(header, "SQLite format 3\0", 16) != 0) {
      return {Outcome::damaged, "it is not an SQLite database"};
    }
    // Byte 18 is the format version a writer needs. SQLite opens a file of a version above 2 read-only,
    // which no retry would get past: left as it is, every later start would fail on the first write.
    if (in.gcount() == sizeof header && header[18] > 2) {
      return {Outcome::damaged, "its file format (write version " + std::to_string(header[18]) +
                                    ") is newer than this build can write"};
    }
    return {};
  }

  // Validates everything before the first write (the journal switch), so that a file which is not our
  // store is moved aside exactly as it was found.
  Attempt load() {
    if (Attempt a = check_header(); a.outcome != Outcome::ok) return a;
    int rc = sqlite3_open_v2(path.c_str(), &db,
                             SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOFOLLOW, nullptr);
    if (rc != SQLITE_OK) {
      Attempt a = sqlite_failure(rc, "open");
      // Cannot even create a missing file: a directory problem, not a damaged store.
      if (!exists_no_throw(path)) a.outcome = Outcome::failed;
      return a;
    }
    sqlite3_extended_result_codes(db, 1);
    // Until the file is known to be ours, closing must not fold its journal into it: a file that is moved
    // aside or left alone keeps exactly the bytes it had.
    sqlite3_db_config(db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
    if (sqlite3_db_readonly(db, "main") == 1) return {Outcome::failed, "the file is read-only"};

    Attempt a = reading_contents(run("PRAGMA quick_check", [](sqlite3_stmt* s) {
      const auto* verdict = reinterpret_cast<const char*>(sqlite3_column_text(s, 0));
      if (verdict && std::strcmp(verdict, "ok") == 0) return Attempt{};
      return Attempt{Outcome::damaged, std::string("integrity check: ") + (verdict ? verdict : "?")};
    }));
    if (a.outcome != Outcome::ok) return a;
    // SQLite matches schema types and names without regard to case, and any object called "settings" would
    // stop our table from being created after the journal switch has already written to the file.
    bool has_table = false;
    a = reading_contents(run("SELECT type, sql FROM sqlite_schema WHERE name = 'settings' COLLATE NOCASE OR "
                             "tbl_name = 'settings' COLLATE NOCASE",
                             [&has_table](sqlite3_stmt* s) {
                               const auto* type = reinterpret_cast<const char*>(sqlite3_column_text(s, 0));
                               const auto* sql = reinterpret_cast<const char*>(sqlite3_column_text(s, 1));
                               if (!has_table && type && std::strcmp(type, "table") == 0 && sql &&
                                   std::strcmp(sql, kCreateTable) == 0) {
                                 has_table = true;
                                 return Attempt{};
                               }
                               return Attempt{Outcome::damaged, "its settings table has another layout"};
                             }));
    if (a.outcome != Outcome::ok) return a;
    if (!has_table) {
      // Without our table, a database that holds anything at all belongs to some other program.
      std::string names;
      a = reading_contents(run("SELECT name FROM sqlite_schema ORDER BY name", [&names](sqlite3_stmt* s) {
        const auto* name = reinterpret_cast<const char*>(sqlite3_column_text(s, 0));
        names += (names.empty() ? "" : ", ") + std::string(name ? name : "?");
        return Attempt{};
      }));
      if (a.outcome != Outcome::ok) return a;
      if (!names.empty())
        return {Outcome::foreign, "it is an SQLite database of another program (it holds " + names + ")"};
    }

    values.clear();
    if (has_table) {
      a = reading_contents(run("SELECT key, value FROM settings", [this](sqlite3_stmt* s) {
        // quick_check already enforces the column types and the range; this guards the narrowing below.
        const sqlite3_int64 v = sqlite3_column_int64(s, 1);
        if (sqlite3_column_type(s, 0) != SQLITE_TEXT || sqlite3_column_type(s, 1) != SQLITE_INTEGER ||
            v < std::numeric_limits<std::int32_t>::min() || v > std::numeric_limits<std::int32_t>::max()) {
          return Attempt{Outcome::damaged, "a row does not hold a text key and a 32-bit integer"};
        }
        std::string key(reinterpret_cast<const char*>(sqlite3_column_text(s, 0)),
                        static_cast<std::size_t>(sqlite3_column_bytes(s, 0)));
        values.emplace(std::move(key), static_cast<std::int32_t>(v));
        return Attempt{};
      }));
      if (a.outcome != Outcome::ok) return a;
    }

    a = run("PRAGMA journal_mode=WAL", [](sqlite3_stmt* s) {
      const auto* mode = reinterpret_cast<const char*>(sqlite3_column_text(s, 0));
      if (mode && std::strcmp(mode, "wal") == 0) return Attempt{};
      return Attempt{Outcome::failed, std::string("could not switch to a WAL journal (got ") +
                                          (mode ? mode : "nothing") + ")"};
    });
    if (a.outcome != Outcome::ok) return a;
    if (a = run("PRAGMA synchronous=FULL"); a.outcome != Outcome::ok) return a;
    if (!has_table) {
      if (a = run(kCreateTable); a.outcome != Outcome::ok) return a;
    }
    rc = sqlite3_prepare_v3(db,
                            "INSERT INTO settings (key, value) VALUES (?1, ?2)"
                            " ON CONFLICT (key) DO UPDATE SET value = excluded.value",
                            -1, SQLITE_PREPARE_PERSISTENT, &upsert, nullptr);
    if (rc != SQLITE_OK) return sqlite_failure(rc, "prepare write");
    sqlite3_db_config(db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 0, nullptr);
    return {};
  }

  // Moves the damaged file and its journal files to "<stem>.corrupt-<stamp>[-n]" and returns that path,
  // or an empty path (with `error` set) when it could not be moved.
  //
  // The journal may hold the only copy of the newest values, and SQLite deletes a journal that has no
  // database beside it. So the whole set is first linked under the new name and only then unlinked from the
  // old one, journals first: a kill at any step leaves every file whole under one name or both.
  fs::path move_aside(std::string& error) const {
    const std::string stamp = utc_stamp(now ? now() : std::chrono::system_clock::now());
    const fs::path base = path.parent_path() / (path.stem().string() + ".corrupt-" + stamp);
    // An empty journal holds nothing, and the -shm file is only SQLite's index of a journal: they go with
    // the database only beside a journal that holds something, and are otherwise dropped.
    std::vector<std::pair<fs::path, std::string>> files = {{path, ""}};
    std::error_code ec;
    const fs::path wal = with_suffix(path, "-wal");
    const bool journal =
        exists_no_throw(wal) && !(fs::is_regular_file(wal, ec) && fs::file_size(wal, ec) == 0 && !ec);
    for (const char* s : kSidecars) {
      const fs::path p = with_suffix(path, s);
      if (!exists_no_throw(p)) continue;
      if (journal) {
        files.emplace_back(p, s);
      } else {
        ::unlink(p.c_str());
      }
    }
    for (int n = 1; n < 1000; ++n) {
      fs::path target = base;
      if (n > 1) {
        target += "-";
        target += std::to_string(n);
      }
      bool taken = exists_no_throw(target);
      for (const char* s : kSidecars) taken = taken || exists_no_throw(with_suffix(target, s));
      if (taken) continue;
      if (link_set(files, target, error)) return target;
      if (!error.empty()) return {};
    }
    error = "could not find a free name beside it to move it to";
    return {};
  }

  // Links every file of `files` to `target` + its suffix, then removes the originals. False with `error`
  // empty when the name was taken meanwhile (try the next one).
  static bool link_set(const std::vector<std::pair<fs::path, std::string>>& files, const fs::path& target,
                       std::string& error) {
    std::vector<fs::path> made;
    auto undo = [&made] {
      for (const auto& m : made) ::unlink(m.c_str());
    };
    for (const auto& [from, suffix] : files) {
      const fs::path to = with_suffix(target, suffix);
      if (::link(from.c_str(), to.c_str()) == 0) {
        made.push_back(to);
        continue;
      }
      const int err = errno;
      undo();
      if (err == EEXIST) return false;
      if (err == EPERM || err == EOPNOTSUPP || err == EXDEV || err == EMLINK)
        return rename_set(files, target, error);
      error = "could not move it aside to " + target.string() + ": " + std::strerror(err);
      return false;
    }
    // Every file now has a second name; dropping the old names in any order loses nothing.
    for (auto it = files.rbegin(); it != files.rend(); ++it) {
      if (::unlink(it->first.c_str()) != 0) {
        error = "copied it to " + target.string() + " but could not remove " + it->first.string() + ": " +
                std::strerror(errno);
        return false;
      }
    }
    return true;
  }

  // For a file system without hard links: journals first, so a database never sits beside a journal that
  // is not its own.
  static bool rename_set(const std::vector<std::pair<fs::path, std::string>>& files, const fs::path& target,
                         std::string& error) {
    for (auto it = files.rbegin(); it != files.rend(); ++it) {
      const fs::path to = with_suffix(target, it->second);
      if (const int e = rename_no_replace(it->first, to); e != 0) {
        error = "could not move " + it->first.string() + " aside to " + to.string() + ": " + std::strerror(e);
        return false;
      }
    }
    return true;
  }
};

SettingsStore::SettingsStore(LogFn log, ClockFn now) : impl_(std::make_unique<Impl>()) {
  impl_->log = std::move(log);
  impl_->now = std::move(now);
}

SettingsStore::~SettingsStore() { close(); }

Status SettingsStore::open(const fs::path& path) {
  close();
  Impl& s = *impl_;
  s.path = path;
  s.values.clear();
  auto fail = [&](std::string why) {
    s.close_db();
    s.release_lock();
    return Status(Error{s.path.string(), "", std::move(why)});
  };
  // A condition of the machine, not of the file: the player must hear that nothing was lost.
  auto fail_kept = [&](std::string why) {
    const bool had_file = exists_no_throw(s.path);
    return fail(why + (had_file ? "; the saved progress in it is safe: the file was left as it is"
                                : "; nothing was changed"));
  };
  auto in_use = [&] {
    s.close_db();
    s.release_lock();
    return Status(Error{s.path.string(), "", "in use by another running copy"});
  };

  std::error_code ec;
  if (path.has_parent_path()) fs::create_directories(path.parent_path(), ec);
  if (ec) return fail("cannot create its directory: " + ec.message());

  const fs::path lock_path = with_suffix(path, ".lock");
  // Close-on-exec: a spawned link opener (or anything it starts) must not inherit and hold the lock.
  // No following of links: a link planted in the data dir must not make us create or write a file elsewhere.
  s.lock_fd = ::open(lock_path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0644);
  if (s.lock_fd < 0) {
    const int err = errno;
    if (err == ELOOP)
      return fail_kept(lock_path.string() + " is a symbolic link, and the store is never opened through one");
    return fail_kept("cannot open lock file " + lock_path.string() + ": " + std::strerror(err));
  }
  if (flock(s.lock_fd, LOCK_EX | LOCK_NB) != 0) {
    if (errno == EWOULDBLOCK) return in_use();
    return fail_kept("cannot lock " + lock_path.string() + ": " + std::strerror(errno));
  }
  // A link as the database or a journal would have SQLite read and write a file outside the data dir, or
  // (for a journal) see the store as damaged. Checked under the lock, so no other copy of the game races it.
  for (const std::string suffix : {"", "-wal", "-shm"}) {
    const fs::path p = with_suffix(path, suffix);
    if (fs::symlink_status(p, ec).type() == fs::file_type::symlink)
      return fail_kept(p.string() + " is a symbolic link, and the store is never opened through one");
  }

  Attempt a = s.load();
  if (a.outcome == Outcome::damaged) {
    s.close_db();
    std::string move_error;
    const fs::path moved = s.move_aside(move_error);
    if (moved.empty()) return fail("is unreadable (" + a.reason + ") and " + move_error);
    s.emit(s.name() + " is unreadable (" + a.reason + "); moved it aside to " + moved.string() +
           " and started a fresh store");
    a = s.load();
  }
  switch (a.outcome) {
    case Outcome::ok:
      // A new store, a moved-aside one or the switch to its journal changed the files: they reach lasting
      // storage now rather than with the first write. Reads need none of it, so the store stays open and a
      // failure shows again on the first write.
      if (s.flush) {
        if (const std::optional<std::string> why = s.flush())
          s.emit(s.name() + ": could not keep the opened store (" + *why + ")");
      }
      return Ok{};
    case Outcome::in_use:
      return in_use();
    case Outcome::foreign:
      return fail(a.reason +
                  "; it was left as it is and no store was started over it: move it away or use "
                  "another data directory");
    case Outcome::damaged:
    case Outcome::failed:
      break;
  }
  return fail_kept(a.reason);
}

void SettingsStore::close() {
  impl_->close_db();
  impl_->release_lock();
}

bool SettingsStore::is_open() const { return impl_->db != nullptr; }

const fs::path& SettingsStore::path() const { return impl_->path; }

std::int32_t SettingsStore::read_int(std::string_view key) const { return read_int(key, 0); }

std::int32_t SettingsStore::read_int(std::string_view key, std::int32_t default_value) const {
  const auto it = impl_->values.find(key);
  return it == impl_->values.end() ? default_value : it->second;
}

bool SettingsStore::write_int(std::string_view key, std::int32_t value, std::string_view mark) {
  Impl& s = *impl_;
  s.values.insert_or_assign(std::string(key), value);
  s.trace("begin", key, value, mark);
  if (!s.upsert) {
    s.trace("failed", key, value, mark);
    s.emit("settings store is not open: " + quoted_line(key) + " = " + std::to_string(value) +
           " is kept for this run only");
    return false;
  }
  sqlite3_bind_text(s.upsert, 1, key.data(), static_cast<int>(key.size()), SQLITE_TRANSIENT);
  sqlite3_bind_int(s.upsert, 2, value);
  const int rc = sqlite3_step(s.upsert);
  sqlite3_reset(s.upsert);
  sqlite3_clear_bindings(s.upsert);
  std::string failure = rc == SQLITE_DONE ? std::string() : sqlite3_errmsg(s.db);
  if (rc == SQLITE_DONE && s.flush) {
    if (std::optional<std::string> not_flushed = s.flush()) failure = std::move(*not_flushed);
  }
  if (failure.empty()) {
    s.trace("done", key, value, mark);
    return true;
  }
  s.trace("failed", key, value, mark);
  s.emit(s.name() + ": could not save " + quoted_line(key) + " = " + std::to_string(value) + " (" + failure +
         "); it is kept for this run only");
  return false;
}

void SettingsStore::flush_writes_with(FlushFn flush) { impl_->flush = std::move(flush); }

void SettingsStore::trace_writes(int fd) { impl_->trace_fd = fd; }

std::vector<std::pair<std::string, std::int32_t>> SettingsStore::all() const {
  return {impl_->values.begin(), impl_->values.end()};
}

}  // namespace engine
