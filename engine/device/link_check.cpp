/*
 * Decides whether a link may be opened by running checks in a fixed order and returning the first
 * reason for refusal. The character check covers the whole string first, so the later steps see
 * only printable ASCII. After that come the scheme, the host and port in host_refusal(), and the
 * percent escapes in what remains. Nothing is stored between calls.
 */
#include "engine/device/link_check.h"

#include <cstring>
#include <string>

namespace engine {
namespace {

bool is_alpha(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool is_digit(char c) { return c >= '0' && c <= '9'; }
bool is_hex(char c) { return is_digit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }

// Folds ASCII letters only, independent of locale, so "HTTPS" matches "https".
bool iequals(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    char x = a[i], y = b[i];
    if (x >= 'A' && x <= 'Z') x = static_cast<char>(x - 'A' + 'a');
    if (y >= 'A' && y <= 'Z') y = static_cast<char>(y - 'A' + 'a');
    if (x != y) return false;
  }
  return true;
}

// Unreserved, reserved and '%' of RFC 3986; everything else must arrive percent-encoded. The single quote
// and the shell's other sub-delimiters ($ & ; * ...) are URL characters and stay: the link reaches the
// opener as one argument, never through a shell.
bool is_url_char(char c) {
  // strchr also matches the terminating NUL, so a zero byte would pass here; callers must reject
  // control bytes first, as link_refusal() does.
  return is_alpha(c) || is_digit(c) || std::strchr("-._~:/?#[]@!$&'()*+,;=%", c) != nullptr;
}

std::optional<std::string> host_refusal(std::string_view authority) {
  if (authority.empty()) return "it has no host";
  // Text before '@' is not the host, so a familiar name there could hide the real destination.
  if (authority.find('@') != std::string_view::npos) return "user info before the host is not accepted";
  std::string_view host = authority;
  std::string_view port;
  if (host.front() == '[') {
    const auto close = host.find(']');
    if (close == std::string_view::npos || close == 1) return "its bracketed host is malformed";
    for (char c : host.substr(1, close - 1)) {
      if (!is_hex(c) && c != ':' && c != '.') return "its bracketed host is malformed";
    }
    const std::string_view after = host.substr(close + 1);
    if (!after.empty() && after.front() != ':') return "its bracketed host is malformed";
    if (!after.empty()) port = after.substr(1);
    // Needs its own test, because the port check further down skips an empty port.
    if (after.size() == 1) return "its port is empty";
  } else {
    // Splits at the first colon; a second one lands in the port and is refused there as not a
    // number.
    if (const auto colon = host.find(':'); colon != std::string_view::npos) {
      port = host.substr(colon + 1);
      host = host.substr(0, colon);
      if (port.empty()) return "its port is empty";
    }
    if (host.empty()) return "it has no host";
    bool has_alnum = false;
    for (char c : host) {
      // '%' is not allowed either, so an accepted host never contains an escape.
      if (!is_alpha(c) && !is_digit(c) && c != '-' && c != '.') return "its host name has invalid characters";
      has_alnum = has_alnum || is_alpha(c) || is_digit(c);
    }
    if (!has_alnum || host.front() == '.' || host.front() == '-') return "its host name is malformed";
  }
  if (!port.empty()) {
    // Capping the length first keeps value at 99999 or less, so the sum cannot overflow. Leading
    // zeros count: "00080" is port 80, "000080" is refused.
    if (port.size() > 5) return "its port is out of range";
    long value = 0;
    for (char c : port) {
      if (!is_digit(c)) return "its port is not a number";
      value = value * 10 + (c - '0');
    }
    if (value < 1 || value > 65535) return "its port is out of range";
  }
  return std::nullopt;
}

}  // namespace

std::optional<std::string> link_refusal(std::string_view url) {
  if (url.empty()) return "it is empty";
  if (url.size() > kMaxLinkLength)
    return "it is longer than " + std::to_string(kMaxLinkLength) + " characters";
  for (char c : url) {
    const auto b = static_cast<unsigned char>(c);
    if (b <= 0x20 || b >= 0x7f) return "it contains whitespace, control or non-ASCII characters";
    if (!is_url_char(c)) return std::string("it contains the character '") + c + "'";
  }
  const auto sep = url.find("://");
  if (sep == std::string_view::npos) return "it is not an absolute http or https address";
  const std::string_view scheme = url.substr(0, sep);
  if (!iequals(scheme, "http") && !iequals(scheme, "https")) return "only http and https links are opened";
  const std::string_view rest = url.substr(sep + 3);
  // Without a '/', '?' or '#' the search gives npos and the authority is the whole rest;
  // "host:8080?x" yields "host:8080".
  const std::string_view authority = rest.substr(0, rest.find_first_of("/?#"));
  if (auto why = host_refusal(authority)) return why;
  for (std::size_t i = sep + 3 + authority.size(); i < url.size(); ++i) {
    if (url[i] != '%') continue;
    // The length test comes first so the two reads stay inside the view: a link ending in "%4" is
    // refused, one ending in "%41" passes.
    if (i + 2 >= url.size() || !is_hex(url[i + 1]) || !is_hex(url[i + 2])) {
      return "it has a malformed %-escape";
    }
  }
  return std::nullopt;
}

}  // namespace engine
