/*
 * Runs SettingsStore against real SQLite files, each test in a temporary directory of its own, and
 * checks that written integers are kept and that files it cannot use are treated with care.
 * Damaged files come from small maker functions fed to one parameterised test, which expects the
 * file moved aside, one log line and a working fresh store. A file that is merely in use must be
 * refused and left as it is. The last tests follow a write from its begin line through commit and
 * flush to done or failed, reading the trace back through a pipe.
 */
#include "engine/store/settings_store.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <limits>
#include <optional>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using engine::SettingsStore;
using ::testing::HasSubstr;
using ::testing::SizeIs;
using KeyValues = std::vector<std::pair<std::string, std::int32_t>>;

constexpr std::int32_t kMin = std::numeric_limits<std::int32_t>::min();
constexpr std::int32_t kMax = std::numeric_limits<std::int32_t>::max();

// Gives each test an empty directory, so the files that appear beside the database, journals and
// moved copies alike, can be counted.
class SettingsStoreTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp replaces the six X characters in place, so it needs a writable string, and the real
    // name is read back from that string.
    std::string templ = (fs::temp_directory_path() / "mallcart-store-XXXXXX").string();
    ASSERT_NE(mkdtemp(templ.data()), nullptr);
    dir_ = templ;
    db_ = dir_ / "settings.db";
  }
  void TearDown() override { fs::remove_all(dir_); }

  // The callback holds a pointer to the fixture and must not outlive it; the stores that get it
  // are locals of the tests.
  SettingsStore::LogFn collect() {
    return [this](std::string line) { log_.push_back(std::move(line)); };
  }

  // A file that cannot be opened reads as an empty string, so a missing file and an empty one look
  // alike to the caller.
  static std::string read_file(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
  }
  // Replaces the file's old contents. The temporary stream closes at the end of the statement, so
  // the bytes are written out before the caller goes on.
  static void write_file(const fs::path& p, const std::string& bytes) {
    std::ofstream(p, std::ios::binary) << bytes;
  }

  // Directory order is unspecified, hence the sort. It also puts a copy directly ahead of its own
  // "-wal" file, because a name sorts before a longer one that begins with it.
  std::vector<fs::path> moved_aside() const {
    std::vector<fs::path> out;
    for (const auto& e : fs::directory_iterator(dir_)) {
      if (e.path().filename().string().starts_with("settings.corrupt-")) out.push_back(e.path());
    }
    std::sort(out.begin(), out.end());
    return out;
  }

  // A failed assertion leaves only this helper, so the calling test carries on after a bad
  // statement.
  void exec(sqlite3* db, const char* sql) {
    char* err = nullptr;
    ASSERT_EQ(sqlite3_exec(db, sql, nullptr, nullptr, &err), SQLITE_OK) << (err ? err : "");
  }

  fs::path dir_;
  fs::path db_;
  // Shared by the stores of a test that were given collect(), so its size counts lines across
  // reopening.
  std::vector<std::string> log_;
};

TEST_F(SettingsStoreTest, FreshStoreReadsZeroOrTheExplicitDefault) {
  SettingsStore store;
  const auto opened = store.open(db_);
  ASSERT_TRUE(opened) << opened.error().text();
  EXPECT_TRUE(fs::exists(db_));
  EXPECT_EQ(store.read_int("GameEconomy"), 0);
  EXPECT_EQ(store.read_int("IsFirstTime", 0), 0);
  EXPECT_EQ(store.read_int("IsFirstTime", 7), 7);
  // Reading a missing key, with or without a default, must not store it.
  EXPECT_TRUE(store.all().empty());
}

TEST_F(SettingsStoreTest, ValuesRoundTripAcrossCloseAndReopenSortedByKey) {
  // Written out of key order, so a sorted answer cannot come from the order of writing.
  const KeyValues written = {{"max", kMax}, {"GameEconomy", 1000}, {"min", kMin},
                             {"negative", -42}, {"zero", 0}, {"Cart_1", 1}};
  {
    SettingsStore store;
    ASSERT_TRUE(store.open(db_));
    for (const auto& [k, v] : written) ASSERT_TRUE(store.write_int(k, v));
    ASSERT_TRUE(store.write_int("GameEconomy", 2500));  // the last write wins
  }
  SettingsStore store;
  ASSERT_TRUE(store.open(db_));
  // Keys sort by byte value, which puts upper-case letters before lower-case ones: Cart_1 and
  // GameEconomy come ahead of max.
  const KeyValues expected = {{"Cart_1", 1}, {"GameEconomy", 2500}, {"max", kMax},
                              {"min", kMin}, {"negative", -42},     {"zero", 0}};
  EXPECT_EQ(store.all(), expected);
  EXPECT_EQ(store.read_int("min", 5), kMin);
  EXPECT_EQ(store.read_int("zero", 5), 0);  // a stored 0 is not "missing"
}

TEST_F(SettingsStoreTest, KeysAreCaseSensitiveAndStoredLiterally) {
  // The explicit length of 10 keeps the zero byte inside the key: three characters, the zero and
  // six more. A plain literal would end at "nul".
  const KeyValues keys = {{"Cart_1", 1},
                          {"cart_1", 2},
                          {"CART_1", 3},
                          {"x'); DROP TABLE settings; --", 4},
                          {"\"quoted\" and 'single'", 5},
                          {"% _ * ? wildcard", 6},
                          {std::string("nul\0inside", 10), 7},
                          {"", 8}};
  {
    SettingsStore store;
    ASSERT_TRUE(store.open(db_));
    for (const auto& [k, v] : keys) ASSERT_TRUE(store.write_int(k, v)) << k;
  }
  SettingsStore store;
  ASSERT_TRUE(store.open(db_));
  for (const auto& [k, v] : keys) EXPECT_EQ(store.read_int(k), v) << k;
  // Keys that were folded or cut to the same text would leave fewer rows than were written.
  EXPECT_THAT(store.all(), SizeIs(keys.size()));
  // Had the key been cut at its zero byte, it would be stored as "nul" and answer 7 here.
  EXPECT_EQ(store.read_int("nul"), 0);
}

TEST_F(SettingsStoreTest, WriteSurvivesSigkillRightAfterSetIntReturns) {
  // The child sends one byte once its last write has returned, and the parent waits for that byte,
  // so the kill cannot come too early.
  int ready[2];
  ASSERT_EQ(pipe(ready), 0);
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    close(ready[0]);
    SettingsStore store;
    if (!store.open(db_) || !store.write_int("GameEconomy", 1) || !store.write_int("GameEconomy", 4242) ||
        !store.write_int("UnlockLevels", 3)) {
      // _exit skips the exit handlers and static destructors the child inherited from the test
      // program. The codes 3 and 4 tell a store failure from a pipe failure.
      _exit(3);
    }
    const char written = 'w';
    if (write(ready[1], &written, 1) != 1) _exit(4);
    for (;;) pause();  // never closes the store: the parent kills us here
  }
  // Must come before the read. While the parent holds a write end itself, a child that dies
  // without writing would leave the read waiting for ever instead of returning 0.
  close(ready[1]);
  char signal_byte = 0;
  const ssize_t got = read(ready[0], &signal_byte, 1);
  close(ready[0]);
  // Sent even if the read brought nothing, so that the wait below ends; the assertions on the
  // outcome come after the child is reaped.
  kill(child, SIGKILL);
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_EQ(got, 1) << "child did not finish writing, exit status " << status;
  ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);
  // The child never closed the store, so its writes can only be in the journal left behind.
  EXPECT_TRUE(fs::exists(dir_ / "settings.db-wal"));

  SettingsStore store(collect());
  const auto opened = store.open(db_);
  ASSERT_TRUE(opened) << opened.error().text();
  // Both writes to this key had returned before the kill, so the later 4242 must be found and not
  // the earlier 1.
  EXPECT_EQ(store.read_int("GameEconomy"), 4242);
  EXPECT_EQ(store.read_int("UnlockLevels"), 3);
  // A journal left by a killed process is recovered as a matter of course, not reported as damage.
  EXPECT_TRUE(log_.empty());
}

struct DamagedCase {
  // Becomes the last part of the test's name, so it has to be unique and made of letters and
  // digits.
  const char* name;
  // Has to leave a closed file at the given path, since the test reads its bytes right afterwards.
  void (*make)(const fs::path& db);
  const char* reason;  // expected in the log line
};

// A fixed formula gives the same bytes in every run. They start with 13, 252, 235, which is not
// how an SQLite file begins.
void garbage_bytes(const fs::path& db) {
  std::string bytes(4096, '\0');
  for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>((i * 7919u + 13u) & 0xff);
  std::ofstream(db, std::ios::binary) << bytes;
}

// Writes the 15 visible characters without the zero byte that completes SQLite's 16-byte
// signature, and nothing after them.
void truncated_header(const fs::path& db) { std::ofstream(db, std::ios::binary) << "SQLite format 3"; }

// A healthy database whose table has the right name but no primary key, no type for value and a
// text in its row. Nothing is corrupt; the layout alone must rule it out.
void foreign_table(const fs::path& db) {
  sqlite3* raw = nullptr;
  sqlite3_open(db.c_str(), &raw);
  sqlite3_exec(raw, "CREATE TABLE settings (key TEXT, value); INSERT INTO settings VALUES ('k', 'text')",
               nullptr, nullptr, nullptr);
  sqlite3_close(raw);
}

// Our exact table, filled by a writer that bypassed its range check.
void out_of_range_value(const fs::path& db) {
  sqlite3* raw = nullptr;
  sqlite3_open(db.c_str(), &raw);
  sqlite3_exec(raw,
               "PRAGMA ignore_check_constraints = ON;"
               "CREATE TABLE settings ( key TEXT PRIMARY KEY NOT NULL, value INTEGER NOT NULL CHECK (value "
               "BETWEEN -2147483648 AND 2147483647)) STRICT, WITHOUT ROWID;"
               "INSERT INTO settings VALUES ('GameEconomy', 5000000000)",
               nullptr, nullptr, nullptr);
  sqlite3_close(raw);
}

// A store of ours whose table page was overwritten: the header is fine, the contents are not.
void clobbered_page(const fs::path& db) {
  {
    // The scope closes the store before the file is altered, because closing the last connection
    // moves the journal's contents into the main file.
    SettingsStore store;
    store.open(db);
    for (int i = 0; i < 50; ++i) store.write_int("key" + std::to_string(i), i);
  }
  // Opening for both reading and writing keeps the contents; output alone would truncate the file.
  std::fstream f(db, std::ios::binary | std::ios::in | std::ios::out);
  // With pages of 4096 bytes this is the start of the second page, so the first one, with the
  // header and the schema, stays whole.
  f.seekp(4096);
  f << std::string(4096, '\x5a');
}

// A store of ours whose header asks for a newer writer: SQLite would open it read-only.
void newer_write_version(const fs::path& db) {
  {
    SettingsStore store;
    store.open(db);
    store.write_int("GameEconomy", 7);
  }
  std::fstream f(db, std::ios::binary | std::ios::in | std::ios::out);
  // Byte 18 of an SQLite header is the write version, 1 for a rollback journal and 2 for
  // write-ahead logging, so 3 lies beyond both.
  f.seekp(18);
  f.put('\x03');
}

// A truncated store whose schema record claims an enormous size: SQLite answers "out of memory" reading it.
// The bytes are the ones fuzzing found.
void record_too_large(const fs::path& db) {
  // Reads the fuzz corpus in the source tree, so moving or renaming that file breaks this case.
  fs::copy_file(fs::path(MALLCART_SOURCE_DIR) / "fuzz/corpus/store_open_fuzz/record_too_large.db", db,
                fs::copy_options::overwrite_existing);
}

// SQLite matches schema types and table names without regard to case, so these are a settings table too,
// only not ours. The first file's bytes are the ones fuzzing found (type "tablE").
void schema_type_in_other_case(const fs::path& db) {
  fs::copy_file(fs::path(MALLCART_SOURCE_DIR) / "fuzz/corpus/store_open_fuzz/schema_type_case.db", db,
                fs::copy_options::overwrite_existing);
}

// To SQLite, Settings and settings are the same table name, so the store could not create its own
// table beside this one.
void table_name_in_other_case(const fs::path& db) {
  sqlite3* raw = nullptr;
  sqlite3_open(db.c_str(), &raw);
  sqlite3_exec(raw, "CREATE TABLE Settings (key TEXT, value)", nullptr, nullptr, nullptr);
  sqlite3_close(raw);
}

// Something else of that name would stop our table from being created.
void index_named_settings(const fs::path& db) {
  sqlite3* raw = nullptr;
  sqlite3_open(db.c_str(), &raw);
  // Tables and indexes share one set of names in SQLite. The index belongs to a table called
  // other, so a search among tables alone would not find the clash.
  sqlite3_exec(raw, "CREATE TABLE other (k TEXT); CREATE INDEX settings ON other (k)", nullptr, nullptr, nullptr);
  sqlite3_close(raw);
}

class DamagedStoreTest : public SettingsStoreTest, public ::testing::WithParamInterface<DamagedCase> {};

TEST_P(DamagedStoreTest, IsMovedAsideUntouchedWithOneLogLineAndAFreshStoreWorks) {
  GetParam().make(db_);
  // Taken after the maker has closed the file, so it is what the moved copy must equal byte for
  // byte.
  const std::string original = read_file(db_);
  {
    SettingsStore store(collect());
    const auto opened = store.open(db_);
    ASSERT_TRUE(opened) << opened.error().text();
    EXPECT_TRUE(store.all().empty());
    EXPECT_TRUE(store.write_int("GameEconomy", 10));
  }
  const auto moved = moved_aside();
  // A second match would mean a journal taken along or a second move, and none of the makers
  // leaves either to be expected.
  ASSERT_THAT(moved, SizeIs(1));
  EXPECT_EQ(read_file(moved[0]), original);
  ASSERT_THAT(log_, SizeIs(1));
  EXPECT_THAT(log_[0], HasSubstr(db_.string()));
  EXPECT_THAT(log_[0], HasSubstr(moved[0].string()));
  EXPECT_THAT(log_[0], HasSubstr(GetParam().reason));
  // The reason may carry text from SQLite; the report must still be a single line.
  EXPECT_EQ(log_[0].find('\n'), std::string::npos);

  // Opening again shows that the replacement is a sound store: it still holds the 10, and the
  // shared log gains no second line.
  SettingsStore reopened(collect());
  ASSERT_TRUE(reopened.open(db_));
  EXPECT_EQ(reopened.read_int("GameEconomy"), 10);
  EXPECT_THAT(log_, SizeIs(1));
}

INSTANTIATE_TEST_SUITE_P(Files, DamagedStoreTest,
                         ::testing::Values(
                             DamagedCase{"GarbageBytes", garbage_bytes, "not an SQLite database"},
                             DamagedCase{"TruncatedHeader", truncated_header, "not an SQLite database"},
                             DamagedCase{"ClobberedPage", clobbered_page, "integrity check"},
                             DamagedCase{"ForeignTable", foreign_table, "another layout"},
                             DamagedCase{"OutOfRangeValue", out_of_range_value, "CHECK constraint failed"},
                             DamagedCase{"NewerWriteVersion", newer_write_version, "write version 3"},
                             DamagedCase{"RecordTooLarge", record_too_large, "out of memory"},
                             DamagedCase{"SchemaTypeInOtherCase", schema_type_in_other_case, "another layout"},
                             DamagedCase{"TableNameInOtherCase", table_name_in_other_case, "another layout"},
                             DamagedCase{"IndexNamedSettings", index_named_settings, "another layout"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(SettingsStoreTest, DamagedFileTakesItsJournalAlongInsteadOfLosingIt) {
  garbage_bytes(db_);
  // Not a real journal. What counts is that its bytes travel with the damaged file.
  write_file(dir_ / "settings.db-wal", "journal of the damaged file");
  SettingsStore store(collect());
  ASSERT_TRUE(store.open(db_));
  // This write needs a journal of its own under the same name, which would destroy the old one had
  // it been left in place.
  ASSERT_TRUE(store.write_int("GameEconomy", 1));
  const auto moved = moved_aside();
  ASSERT_THAT(moved, SizeIs(2));
  // Copy and journal keep matching names, so SQLite would still take them for a pair.
  EXPECT_EQ(moved[1].string(), moved[0].string() + "-wal");
  EXPECT_EQ(read_file(moved[1]), "journal of the damaged file");
}

TEST_F(SettingsStoreTest, RepeatedDamageInTheSameSecondNeverOverwritesAnEarlierCopy) {
  // A clock that stands still gives the three copies the same time stamp, so their names clash
  // unless the store tells them apart.
  const auto fixed = [] { return std::chrono::system_clock::time_point(std::chrono::seconds(1700000000)); };
  for (const char* bytes : {"first garbage", "second garbage", "third garbage"}) {
    write_file(db_, std::string(bytes) + std::string(600, 'x'));
    SettingsStore store(collect(), fixed);
    ASSERT_TRUE(store.open(db_));
  }
  const auto moved = moved_aside();
  ASSERT_THAT(moved, SizeIs(3));
  EXPECT_EQ(moved[0].filename(), "settings.corrupt-20231114T221320Z");
  // Which copy got which name is left open: the contents are sorted before comparing, and all
  // three have to be there.
  std::vector<std::string> contents;
  // Six characters are enough to tell them apart; "first " and "third " include the blank that
  // follows the word.
  for (const auto& p : moved) contents.push_back(read_file(p).substr(0, 6));
  std::sort(contents.begin(), contents.end());
  EXPECT_EQ(contents, (std::vector<std::string>{"first ", "second", "third "}));
}

TEST_F(SettingsStoreTest, SecondOpenerOfAHeldStoreIsRefusedAndTheFileIsUntouched) {
  SettingsStore first;
  ASSERT_TRUE(first.open(db_));
  ASSERT_TRUE(first.write_int("GameEconomy", 77));
  const std::string before = read_file(db_);

  SettingsStore second(collect());
  const auto refused = second.open(db_);
  EXPECT_FALSE(refused);
  // The middle part, the place within the file, is empty because the whole file is refused; text()
  // then joins path and message with a single colon.
  EXPECT_EQ(refused.error(), (engine::Error{db_.string(), "", "in use by another running copy"}));
  EXPECT_EQ(refused.error().text(), db_.string() + ": in use by another running copy");
  EXPECT_FALSE(second.is_open());
  EXPECT_TRUE(moved_aside().empty());
  EXPECT_TRUE(log_.empty());
  EXPECT_EQ(read_file(db_), before);
  EXPECT_TRUE(first.write_int("GameEconomy", 78));  // the holder keeps working

  // Closing gives up the hold, and the store object that was refused can be used for another try.
  first.close();
  ASSERT_TRUE(second.open(db_));
  EXPECT_EQ(second.read_int("GameEconomy"), 78);
}

TEST_F(SettingsStoreTest, DatabaseLockedByAnotherProgramIsInUseNotCorrupt) {
  // A plain SQLite connection takes no part in any hold that stores agree on among themselves, so
  // here the refusal has to come from the database lock.
  sqlite3* other = nullptr;
  ASSERT_EQ(sqlite3_open(db_.c_str(), &other), SQLITE_OK);
  // Not the store's exact table either, as it has no range check. The lock must be reported all
  // the same, and the file not be moved aside for its layout.
  exec(other, "CREATE TABLE settings (key TEXT PRIMARY KEY NOT NULL, value INTEGER NOT NULL)");
  exec(other, "BEGIN EXCLUSIVE; INSERT INTO settings VALUES ('GameEconomy', 5)");
  const std::string before = read_file(db_);

  SettingsStore store(collect());
  const auto refused = store.open(db_);
  EXPECT_FALSE(refused);
  EXPECT_EQ(refused.error().file, db_.string());
  EXPECT_EQ(refused.error().message, "in use by another running copy");
  EXPECT_TRUE(moved_aside().empty());
  EXPECT_EQ(read_file(db_), before);
  // Releases the lock only after the checks, so the file was held during the refusal and the
  // comparison of its bytes.
  exec(other, "COMMIT");
  sqlite3_close(other);
}

TEST_F(SettingsStoreTest, UnusableDirectoryIsAnErrorNamingTheFile) {
  // A plain file where a directory is needed makes the creation fail for any user, whereas missing
  // permissions would not stop root.
  write_file(dir_ / "not-a-dir", "plain file");
  const fs::path inside = dir_ / "not-a-dir" / "settings.db";
  SettingsStore store;
  const auto result = store.open(inside);
  EXPECT_FALSE(result);
  EXPECT_EQ(result.error().file, inside.string());
  EXPECT_THAT(result.error().message, HasSubstr("cannot create its directory"));
  EXPECT_EQ(read_file(dir_ / "not-a-dir"), "plain file");
}

TEST_F(SettingsStoreTest, WriteWithoutAnOpenStoreIsLoggedAndReportedButReadsBack) {
  SettingsStore store(collect());
  EXPECT_FALSE(store.write_int("GameEconomy", 9));
  // The value is kept for this run even though the false result said it was not saved.
  EXPECT_EQ(store.read_int("GameEconomy"), 9);
  ASSERT_THAT(log_, SizeIs(1));
  EXPECT_THAT(log_[0], HasSubstr("\"GameEconomy\""));
}

}  // namespace

// Crash tests rely on the trace: a "done" line must only follow a committed write, and each line must come
// out whole so a reader can match it to the store after a kill.
TEST_F(SettingsStoreTest, WriteTraceFramesEachWriteWithBeginAndDoneOrFailed) {
  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  // The write end is closed first, because read returns 0 only when no writer is left; otherwise
  // the loop would never end. The few lines of this test fit in the pipe's buffer, so they can
  // wait there until all writing is over.
  auto drain = [&] {
    close(fds[1]);
    std::string text;
    char buf[512];
    for (ssize_t n; (n = read(fds[0], buf, sizeof buf)) > 0;) text.append(buf, static_cast<std::size_t>(n));
    close(fds[0]);
    return text;
  };
  {
    SettingsStore closed(collect());
    closed.trace_writes(fds[1]);
    // This store was never opened, so its write has to end in a "failed" line.
    closed.write_int("GameEconomy", 5);
  }
  SettingsStore store(collect());
  ASSERT_TRUE(store.open(db_));
  store.trace_writes(fds[1]);
  store.write_int("GameEconomy", 2000);
  // The third argument is added to the begin line and to the closing line alike.
  store.write_int("GameEconomy", 500, "purchase");
  // Quotes in the key are escaped with a backslash and the line break comes out as \x0a, so the
  // key cannot split a trace line in two.
  store.write_int("Odd \"key\"\n", -1);
  // A descriptor of -1 ends the trace, before drain closes the real one.
  store.trace_writes(-1);
  store.write_int("Cart_2", 1);  // after the trace stopped
  EXPECT_EQ(drain(),
            "begin \"GameEconomy\" 5\n"
            "failed \"GameEconomy\" 5\n"
            "begin \"GameEconomy\" 2000\n"
            "done \"GameEconomy\" 2000\n"
            "begin \"GameEconomy\" 500 purchase\n"
            "done \"GameEconomy\" 500 purchase\n"
            "begin \"Odd \\\"key\\\"\\x0a\" -1\n"
            "done \"Odd \\\"key\\\"\\x0a\" -1\n");
}

// The web build keeps the store's files in memory until they are flushed to the browser's storage: a write
// is reported done only after its flush, a flush that fails makes it a failed write (logged, traced "failed",
// false, the value read back for the run), and the next write flushes again.
TEST_F(SettingsStoreTest, EachCommittedWriteIsFlushedBeforeItIsReportedDoneAndAFailedFlushIsAFailedWrite) {
  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  std::vector<std::string> order;
  std::optional<std::string> flush_error;
  SettingsStore store(collect());
  // What another reader of the file sees while the flush runs: the write it flushes is already committed.
  auto committed = [this](const char* key) {
    // Uses a connection of its own for each question, so it sees what is committed and not the
    // pending state of the store's connection.
    sqlite3* db = nullptr;
    // Stays -1 when the key has no row and also when the database cannot be opened.
    int value = -1;
    if (sqlite3_open_v2(db_.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
      sqlite3_stmt* stmt = nullptr;
      sqlite3_prepare_v2(db, "SELECT value FROM settings WHERE key = ?1", -1, &stmt, nullptr);
      sqlite3_bind_text(stmt, 1, key, -1, SQLITE_STATIC);
      if (sqlite3_step(stmt) == SQLITE_ROW) value = sqlite3_column_int(stmt, 0);
      sqlite3_finalize(stmt);
    }
    // Called even if opening failed, since SQLite may hand out a handle in that case too.
    sqlite3_close(db);
    return value;
  };
  // Set before open, because opening flushes as well. An empty answer means success; flush_error
  // is captured by reference, so the test steers later flushes by assigning to it.
  store.flush_writes_with([&]() -> std::optional<std::string> {
    order.push_back("flush " + std::to_string(committed("UnlockLevels")));
    return flush_error;
  });
  store.trace_writes(fds[1]);
  ASSERT_TRUE(store.open(db_));
  EXPECT_EQ(order, std::vector<std::string>{"flush -1"});  // the new store's files
  order.clear();

  EXPECT_TRUE(store.write_int("UnlockLevels", 2));
  // The reader inside the hook already found the 2, so the commit came before the flush.
  EXPECT_EQ(order, std::vector<std::string>{"flush 2"});
  flush_error = "the browser's storage is full";
  EXPECT_FALSE(store.write_int("GameEconomy", 300));
  EXPECT_EQ(store.read_int("GameEconomy"), 300);
  ASSERT_THAT(log_, SizeIs(1));
  EXPECT_THAT(log_[0], HasSubstr("could not save \"GameEconomy\" = 300 (the browser's storage is full)"));
  flush_error.reset();
  EXPECT_TRUE(store.write_int("GameEconomy", 310));
  // One flush each for UnlockLevels, the failed 300 and the 310: the failure neither stopped the
  // flushing nor caused a retry of its own.
  EXPECT_EQ(order.size(), 3u);

  store.trace_writes(-1);
  // The read loop below ends only once the write end is closed.
  close(fds[1]);
  std::string trace;
  char buf[512];
  for (ssize_t n; (n = read(fds[0], buf, sizeof buf)) > 0;) trace.append(buf, static_cast<std::size_t>(n));
  close(fds[0]);
  // The trace was on before the store opened, yet the flush made by opening leaves no line: only
  // writes are traced.
  EXPECT_EQ(trace,
            "begin \"UnlockLevels\" 2\n"
            "done \"UnlockLevels\" 2\n"
            "begin \"GameEconomy\" 300\n"
            "failed \"GameEconomy\" 300\n"
            "begin \"GameEconomy\" 310\n"
            "done \"GameEconomy\" 310\n");

  // A flush that fails at open leaves a working store with one line; writes then tell for themselves.
  store.close();
  // Drops the line of the failed write, so the count below covers the reopening alone.
  log_.clear();
  flush_error = "no storage";
  ASSERT_TRUE(store.open(db_));
  // The store was closed in between, so this 310 comes from the file and not from values kept in
  // memory.
  EXPECT_EQ(store.read_int("GameEconomy"), 310);
  ASSERT_THAT(log_, SizeIs(1));
  EXPECT_THAT(log_[0], HasSubstr("could not keep the opened store (no storage)"));
}
