#pragma once
// Which links the game may open at all, whatever opens them: the desktop's opener program or a browser tab.
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace engine {

// Longest link opened: store and policy pages are well under it, and browsers cut much longer ones anyway.
constexpr std::size_t kMaxLinkLength = 2048;

// Checks that `url` is safe to hand to a link opener: an absolute http:// or https:// URL of
// at most kMaxLinkLength characters, with a host name or bracketed IP literal, an optional port, no user
// info, and only URL characters: the RFC 3986 set with well-formed %XX escapes, so no whitespace, double
// quote, backtick, backslash, < > ^ { } |, control or non-ASCII byte. The single quote is a URL character
// and is accepted: the opener gets the link as one argument, never through a shell.
// Returns nullopt when acceptable, otherwise the reason it is refused.
std::optional<std::string> link_refusal(std::string_view url);

}  // namespace engine
