#pragma once
// Starts the real mallcart binary as a child process for tests that must see it exit, fail or die.
#include <sys/types.h>

#include <filesystem>
#include <string>
#include <vector>

namespace robustness {

// Starts mallcart with `args` (after the program name): stdout goes nowhere, stderr into `stderr_file`, and
// `fd3`, when given, is the child's descriptor 3 (e.g. the write end of a pipe for "--trace-writes
// /dev/fd/3"). Returns the pid, or -1 when the binary could not be started.
pid_t spawn_mallcart(const std::vector<std::string>& args, const std::filesystem::path& stderr_file,
                     int fd3 = -1);

// Waits for the child: its exit code, or 128 + the signal that ended it.
int wait_for(pid_t pid);

struct Finished {
  int exit_code = -1;
  std::string stderr_text;
};

// Runs mallcart to its end.
Finished run_mallcart(const std::vector<std::string>& args, const std::filesystem::path& stderr_file);

// What run_mallcart_with changes in the child before it starts mallcart.
struct ChildSetup {
  long max_open_files = -1;              // RLIMIT_NOFILE, soft and hard; -1 leaves it
  std::vector<std::string> environment;  // extra "NAME=VALUE" entries
};

// Runs mallcart to its end under `setup`.
Finished run_mallcart_with(const std::vector<std::string>& args, const std::filesystem::path& stderr_file,
                           const ChildSetup& setup);

std::string read_file(const std::filesystem::path& path);

// The non-empty lines of `text` (what the binary printed on stderr), in order.
std::vector<std::string> lines_of(const std::string& text);

// A fresh directory under the temp folder, named after `name` and made by mkdtemp; the caller removes it.
std::filesystem::path fresh_dir(const std::string& name);

}  // namespace robustness
