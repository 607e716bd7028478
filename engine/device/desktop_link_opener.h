#pragma once

#include <optional>
#include <string>
#include <vector>

#include "engine/device/link_check.h"
#include "engine/device/link_opener.h"

namespace engine {

// Starts `program url` as a detached child (posix_spawnp with an argument vector: the URL is one argv
// element and never passes through a shell). Finished children are reaped on later calls and on
// destruction, without ever blocking.
class DesktopLinkOpener final : public LinkOpener {
 public:
  explicit DesktopLinkOpener(std::string program = "xdg-open");
  ~DesktopLinkOpener() override;
  DesktopLinkOpener(const DesktopLinkOpener&) = delete;
  DesktopLinkOpener& operator=(const DesktopLinkOpener&) = delete;

  // Returns nullopt once the child is started, otherwise why it was not (including a link that
  // link_refusal() rejects).
  std::optional<std::string> open(const std::string& url) override;
  // Blocks until every child started so far has exited (shutdown and tests).
  void wait_all();

 private:
  void reap(bool block);

  std::string program_;
  std::vector<int> children_;
};

}  // namespace engine
