// How the mallcart binary starts: it finds its data beside itself wherever it is put, as an installed copy
// does (prefix/bin/mallcart with prefix/share/mallcart), and a start that cannot go on says why in one line.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/scratch_dir.h"

namespace {

namespace fs = std::filesystem;

struct Finished {
  int exit_code = -1;
  std::string stderr_text;
};

// Runs `exe` with `args`; `unset` names environment variables the child starts without.
Finished run_game(const fs::path& exe, const std::vector<std::string>& args, const fs::path& stderr_file,
                  const std::vector<const char*>& unset = {}) {
  std::vector<std::string> text = {exe.string()};
  text.insert(text.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (auto& t : text) argv.push_back(t.data());
  argv.push_back(nullptr);
  const pid_t pid = fork();
  if (pid == 0) {
    const int err = ::open(stderr_file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    const int null = ::open("/dev/null", O_WRONLY);
    if (err < 0 || null < 0) _exit(126);
    for (const char* name : unset) unsetenv(name);
    dup2(null, 1);
    dup2(err, 2);
    execv(argv[0], argv.data());
    _exit(127);
  }
  Finished r;
  int status = 0;
  if (pid > 0 && waitpid(pid, &status, 0) == pid && WIFEXITED(status)) r.exit_code = WEXITSTATUS(status);
  std::ifstream in(stderr_file);
  std::stringstream s;
  s << in.rdbuf();
  r.stderr_text = s.str();
  return r;
}

TEST(GameStart, AMovedGameFindsTheDataBesideItAndNamesTheWayOutWithoutIt) {
  const testsupport::ScratchDir scratch("data-location");
  ASSERT_FALSE(scratch.path().empty());
  // A prefix with a space and a plus in its name, as a checkout or a home folder may have.
  const fs::path prefix = scratch / "my games+";
  const fs::path exe = prefix / "bin" / "mallcart";
  fs::create_directories(exe.parent_path());
  fs::copy_file(MALLCART_BINARY, exe);
  const fs::path data = prefix / "share" / "mallcart";
  fs::create_directories(data.parent_path());
  fs::copy(MALLCART_DATA_DIR, data, fs::copy_options::recursive);

  const std::vector<std::string> play = {"--headless", "--frames", "3", "--data-dir", (scratch / "saves").string()};
  Finished r = run_game(exe, play, scratch / "stderr.txt");
  EXPECT_EQ(r.exit_code, 0) << r.stderr_text;
  EXPECT_EQ(r.stderr_text, "");

  const fs::path elsewhere = scratch / "elsewhere";
  fs::rename(data, elsewhere);
  r = run_game(exe, play, scratch / "stderr.txt");
  EXPECT_EQ(r.exit_code, 2);
  EXPECT_NE(r.stderr_text.find("--assets"), std::string::npos) << r.stderr_text;
  EXPECT_EQ(r.stderr_text.find('\n'), r.stderr_text.size() - 1) << "one line: " << r.stderr_text;

  std::vector<std::string> with_assets = play;
  with_assets.insert(with_assets.end(), {"--assets", elsewhere.string()});
  r = run_game(exe, with_assets, scratch / "stderr.txt");
  EXPECT_EQ(r.exit_code, 0) << r.stderr_text;
  EXPECT_EQ(r.stderr_text, "");
}

// With no display the window's error is the first and only line: nothing is opened before it, not the
// store, not the sound device (whose library would print lines of its own).
TEST(GameStart, WithNoDisplayTheWindowsLineComesAloneAndNothingIsWritten) {
#ifndef MALLCART_HAS_WINDOW
  GTEST_SKIP() << "this build has no window";
#endif
  const testsupport::ScratchDir scratch("no-display");
  ASSERT_FALSE(scratch.path().empty());
  const fs::path saves = scratch / "saves";
  const Finished r = run_game(MALLCART_BINARY, {"--data-dir", saves.string(), "--frames", "3"},
                              scratch / "stderr.txt", {"DISPLAY", "WAYLAND_DISPLAY"});
  EXPECT_EQ(r.exit_code, 1);
  EXPECT_EQ(r.stderr_text.rfind("mallcart: cannot open a window: no display", 0), 0u) << r.stderr_text;
  EXPECT_EQ(r.stderr_text.find('\n'), r.stderr_text.size() - 1) << "one line: " << r.stderr_text;
  EXPECT_FALSE(fs::exists(saves)) << "the data folder was made before the window opened";
}

}  // namespace
