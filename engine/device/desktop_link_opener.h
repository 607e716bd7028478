#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/device/link_opener.h"

namespace engine {

// Longest link opened: store and policy pages are well under it, and browsers cut much longer ones anyway.
constexpr std::size_t kMaxLinkLength = 2048;

// Checks that `url` is safe to hand to the desktop's link opener: an absolute http:// or https:// URL of
// at most kMaxLinkLength characters, with a host name or bracketed IP literal, an optional port, no user
// info, and only URL characters: the RFC 3986 set with well-formed %XX escapes, so no whitespace, double
// quote, backtick, backslash, < > ^ { } |, control or non-ASCII byte. The single quote is a URL character
// and is accepted: the opener gets the link as one argument, never through a shell.
// Returns nullopt when acceptable, otherwise the reason it is refused.
std::optional<std::string> link_refusal(std::string_view url);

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
