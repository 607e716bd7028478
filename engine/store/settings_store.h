#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/base/error.h"

namespace engine {

// The persistent integer store behind the game's saved progress: signed 32-bit values under
// case-sensitive text keys, kept in one SQLite table.
//
// Durability: every write_int is its own committed transaction (WAL journal, synchronous=FULL) before it
// returns, so killing the process right after a write loses nothing.
// Exclusivity: open() takes a non-blocking exclusive flock on "<file>.lock"; the kernel drops it when the
// process dies, so a crashed game never leaves the store locked. A store held by another process is
// reported as in use and left untouched.
// Damage: only positive evidence (a header that is not SQLite's, an integrity check that fails, SQLite
// reporting the file corrupt or not a database, a table of another layout) counts. Such a file and its
// journals are moved to "<stem>.corrupt-<UTC time>" next to it (never deleted, never overwritten), one log
// line names both files, and a fresh store is created.
// Everything else is not the file's fault and leaves it exactly as it was: an I/O error, a full disk, too
// few descriptors, a permission or lock problem, a link in place of the file or a journal (never followed),
// or an SQLite database of another program. open() then fails with one line that says so.
//
// No exception leaves this class; SQLite failures come back as results, `false` and log lines.
// Main thread only.
class SettingsStore {
 public:
  using LogFn = std::function<void(std::string)>;
  using ClockFn = std::function<std::chrono::system_clock::time_point()>;

  // `log` receives one line per problem (may be empty: lines are dropped). `now` stamps the name of a
  // moved-aside file; tests pass a fixed clock.
  explicit SettingsStore(LogFn log = {}, ClockFn now = {});
  ~SettingsStore();
  SettingsStore(const SettingsStore&) = delete;
  SettingsStore& operator=(const SettingsStore&) = delete;

  // Opens (creating the file and its directory when missing) and loads every key. Closes a store that
  // was already open first. A failure is an error of the store's file saying why and whether its saved
  // progress is safe.
  Status open(const std::filesystem::path& path);
  // Releases the database and the lock. Safe to call when not open.
  void close();
  bool is_open() const;
  const std::filesystem::path& path() const;

  // 0 when the key was never written.
  std::int32_t read_int(std::string_view key) const;
  std::int32_t read_int(std::string_view key, std::int32_t default_value) const;
  // Returns once the value is committed to disk. On a failed write (disk full, I/O error, store not
  // open) the value still reads back for the rest of the run, the failure is logged, and false returned.
  // `mark` (one word, or empty) says what the write means to the player: the store keeps every write alike,
  // and the write trace carries the mark so a checker can tell, say, a coin spend from lost coins.
  bool write_int(std::string_view key, std::int32_t value, std::string_view mark = {});

  // Reports every write to `fd` (-1 stops; the descriptor stays the caller's) as whole lines, each sent with
  // one write(2) so a process killed at any moment leaves only complete lines behind:
  //   begin "<key>" <value>[ <mark>]    before the value goes to SQLite
  //   done "<key>" <value>[ <mark>]     after its commit returned: it survives a kill from here on
  //   failed "<key>" <value>[ <mark>]   the commit failed (the value is kept for this run only)
  // Crash tests read it to know which writes finished before the kill.
  void trace_writes(int fd);

  // Where a committed write goes before write_int reports it: the web build's files live in memory and
  // reach the browser's storage only when flushed. `flush` runs after each commit (and once after a
  // successful open(), which may have created or moved files); an error text makes that write a failed one,
  // traced and logged like a commit that failed. Without it (the desktop) the commit is the whole write.
  using FlushFn = std::function<std::optional<std::string>()>;
  void flush_writes_with(FlushFn flush);

  // Every key and value, sorted by key (byte order).
  std::vector<std::pair<std::string, std::int32_t>> all() const;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace engine
