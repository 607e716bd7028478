/*
 * Runs the mallcart binary as a child and turns its end into an exit code plus the text it wrote
 * to stderr. Plain runs go through posix_spawn, while runs that need a descriptor limit or extra
 * environment entries go through fork and execve, so the changes stay in the child. Either way
 * stderr lands in a file, which is read after the child has been waited for, when its output is
 * complete.
 */
#include "tests/robustness/mallcart_child.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <utility>

#include "tests/support/scratch_dir.h"

extern char** environ;

namespace robustness {

namespace fs = std::filesystem;

// The argv pointers refer to the strings inside `text`, so `text` is filled before they are taken
// and must not grow or go away before the spawn.
pid_t spawn_mallcart(const std::vector<std::string>& args, const fs::path& stderr_file, int fd3) {
  std::vector<std::string> text = {MALLCART_BINARY};
  text.insert(text.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (auto& arg : text) argv.push_back(arg.data());
  argv.push_back(nullptr);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, stderr_file.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                   0644);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  if (fd3 >= 0) posix_spawn_file_actions_adddup2(&actions, fd3, 3);
  pid_t pid = -1;
  const int rc = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  return rc == 0 ? pid : -1;
}

int wait_for(pid_t pid) {
  int status = 0;
  // A signal handled by the test process can interrupt the wait, so EINTR retries; another error
  // gives -1.
  while (waitpid(pid, &status, 0) < 0) {
    if (errno != EINTR) return -1;
  }
  if (WIFEXITED(status)) return WEXITSTATUS(status);
  // Follows the shell convention: a child killed by SIGKILL (9) gives 137.
  if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
  return -1;
}

Finished run_mallcart(const std::vector<std::string>& args, const fs::path& stderr_file) {
  Finished f;
  const pid_t pid = spawn_mallcart(args, stderr_file);
  if (pid < 0) {
    f.stderr_text = std::string("cannot start ") + MALLCART_BINARY;
    return f;
  }
  f.exit_code = wait_for(pid);
  f.stderr_text = read_file(stderr_file);
  return f;
}

Finished run_mallcart_with(const std::vector<std::string>& args, const fs::path& stderr_file,
                           const ChildSetup& setup) {
  std::vector<std::string> text = {MALLCART_BINARY};
  text.insert(text.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (auto& arg : text) argv.push_back(arg.data());
  argv.push_back(nullptr);
  // Both pointer arrays are built before the fork, because allocating memory in the child is not
  // async-signal-safe.
  std::vector<std::string> env_text;
  for (char** e = environ; *e; ++e) env_text.emplace_back(*e);
  env_text.insert(env_text.end(), setup.environment.begin(), setup.environment.end());
  std::vector<char*> envp;
  for (auto& e : env_text) envp.push_back(e.data());
  envp.push_back(nullptr);

  Finished f;
  const pid_t pid = fork();
  if (pid < 0) {
    f.stderr_text = "cannot fork";
    return f;
  }
  if (pid == 0) {
    // Only async-signal-safe calls from here to exec.
    const int err = ::open(stderr_file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    const int out = ::open("/dev/null", O_WRONLY);
    if (err < 0 || out < 0 || dup2(err, STDERR_FILENO) < 0 || dup2(out, STDOUT_FILENO) < 0) _exit(126);
    ::close(err);
    ::close(out);
    // The limit comes after the redirections, since a low value such as 2 would make the opens
    // above fail; descriptors already open stay usable.
    if (setup.max_open_files >= 0) {
      const rlimit limit{static_cast<rlim_t>(setup.max_open_files),
                         static_cast<rlim_t>(setup.max_open_files)};
      if (setrlimit(RLIMIT_NOFILE, &limit) != 0) _exit(126);
    }
    execve(argv[0], argv.data(), envp.data());
    // Reached when execve fails. 127 sets this apart from 126, a failed setup step, and _exit
    // avoids flushing stdio buffers copied from the parent.
    _exit(127);
  }
  f.exit_code = wait_for(pid);
  f.stderr_text = read_file(stderr_file);
  return f;
}

// A file that cannot be opened gives an empty string, not an error.
std::string read_file(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

fs::path fresh_dir(const std::string& name) {
  fs::path dir = testsupport::make_scratch_dir("robust-" + name);
  if (dir.empty()) throw std::runtime_error("cannot make a scratch directory for " + name);
  return dir;
}

std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> lines;
  std::string line;
  // Empty lines vanish: "a\n\nb" gives {"a", "b"}. A last line without a newline is added after
  // the loop.
  for (char c : text) {
    if (c != '\n') {
      line += c;
    } else if (!line.empty()) {
      lines.push_back(std::exchange(line, {}));
    }
  }
  if (!line.empty()) lines.push_back(line);
  return lines;
}

}  // namespace robustness
