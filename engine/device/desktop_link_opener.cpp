#include "engine/device/desktop_link_opener.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

#include <cerrno>
#include <cstring>

extern char** environ;

namespace engine {

DesktopLinkOpener::DesktopLinkOpener(std::string program) : program_(std::move(program)) {}

DesktopLinkOpener::~DesktopLinkOpener() { reap(false); }

std::optional<std::string> DesktopLinkOpener::open(const std::string& url) {
  reap(false);
  if (auto why = link_refusal(url)) return "refused: " + *why;
  posix_spawn_file_actions_t actions;
  posix_spawnattr_t attr;
  posix_spawn_file_actions_init(&actions);
  posix_spawnattr_init(&attr);
  // The opener gets no stdin and none of our descriptors (store lock, audio, window), and its own
  // process group so a terminal interrupt aimed at the game leaves the browser alone.
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addclosefrom_np(&actions, 3);
  posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETPGROUP);
  posix_spawnattr_setpgroup(&attr, 0);

  std::string program = program_;
  std::string argument = url;
  char* argv[] = {program.data(), argument.data(), nullptr};
  pid_t pid = -1;
  const int rc = posix_spawnp(&pid, program.c_str(), &actions, &attr, argv, environ);
  posix_spawnattr_destroy(&attr);
  posix_spawn_file_actions_destroy(&actions);
  if (rc != 0) return "could not start " + program_ + ": " + std::strerror(rc);
  children_.push_back(pid);
  return std::nullopt;
}

void DesktopLinkOpener::wait_all() { reap(true); }

void DesktopLinkOpener::reap(bool block) {
  std::erase_if(children_, [block](int pid) {
    for (;;) {
      const pid_t r = waitpid(pid, nullptr, block ? 0 : WNOHANG);
      if (r == -1 && errno == EINTR) continue;
      return r != 0;  // exited, or no longer our child
    }
  });
}

}  // namespace engine
