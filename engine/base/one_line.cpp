/*
 * Copies printable ASCII and well-formed UTF-8 unchanged and writes other bytes as hex escapes.
 * Both public functions run the same loop, append_line; quoting adds the surrounding quotes and
 * two more escapes.
 */
#include "engine/base/one_line.h"

#include <cstddef>

namespace engine {
namespace {

// Length of the well-formed UTF-8 sequence that starts text[at] (2 to 4), or 0: no overlong forms, no
// surrogates, nothing above U+10FFFF.
std::size_t utf8_sequence(std::string_view text, std::size_t at) {
  const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
  const unsigned char lead = byte(at);
  std::size_t length = 0;
  // Given the lead byte, the second byte alone shows an overlong, surrogate or too large code
  // point, so only its range varies: e0 80 80 is refused because e0 needs at least a0 next.
  unsigned char low = 0x80, high = 0xbf;  // range of the second byte
  if (lead >= 0xc2 && lead <= 0xdf) {
    length = 2;
  } else if (lead >= 0xe0 && lead <= 0xef) {
    length = 3;
    if (lead == 0xe0) low = 0xa0;
    if (lead == 0xed) high = 0x9f;
  } else if (lead >= 0xf0 && lead <= 0xf4) {
    length = 4;
    if (lead == 0xf0) low = 0x90;
    if (lead == 0xf4) high = 0x8f;
  } else {
    return 0;
  }
  // A sequence cut off by the end of the text counts as malformed, which also keeps the reads
  // below in bounds.
  if (at + length > text.size()) return 0;
  if (byte(at + 1) < low || byte(at + 1) > high) return 0;
  for (std::size_t i = 2; i < length; ++i)
    if (byte(at + i) < 0x80 || byte(at + i) > 0xbf) return 0;
  return length;
}

void append_line(std::string& out, std::string_view text, bool quote) {
  static constexpr char kHex[] = "0123456789abcdef";
  for (std::size_t i = 0; i < text.size();) {
    const auto c = static_cast<unsigned char>(text[i]);
    if (c >= 0x20 && c < 0x7f) {
      if (quote && (c == '"' || c == '\\')) out += '\\';
      out += static_cast<char>(c);
      ++i;
    } else if (std::size_t n = c >= 0x80 ? utf8_sequence(text, i) : 0) {
      out.append(text.substr(i, n));
      i += n;
    } else {
      // Only this byte is consumed, so a broken sequence does not swallow what follows: c3 41
      // comes out as \xc3A.
      out += "\\x";
      out += kHex[c >> 4];
      out += kHex[c & 0xf];
      ++i;
    }
  }
}

}  // namespace

std::string one_line(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  append_line(out, text, false);
  return out;
}

std::string quoted_line(std::string_view text) {
  std::string out = "\"";
  out.reserve(text.size() + 2);
  append_line(out, text, true);
  return out + "\"";
}

}  // namespace engine
