#include "engine/scene/json_file.h"

#include <fstream>
#include <sstream>

namespace engine {

std::size_t json_nesting_exceeded_at(std::string_view text) {
  std::size_t depth = 0;
  bool in_string = false;
  bool escaped = false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (in_string) {
      if (escaped)
        escaped = false;
      else if (c == '\\')
        escaped = true;
      else if (c == '"')
        in_string = false;
    } else if (c == '"') {
      in_string = true;
    } else if (c == '[' || c == '{') {
      if (++depth > kMaxJsonNesting) return i + 1;
    } else if ((c == ']' || c == '}') && depth > 0) {
      --depth;
    }
  }
  return 0;
}

std::string one_line(std::string_view text) {
  static const char kHex[] = "0123456789abcdef";
  std::string out;
  out.reserve(text.size());
  for (unsigned char c : text) {
    if (c < 0x20 || c == 0x7f) {
      out += "\\x";
      out += kHex[c >> 4];
      out += kHex[c & 0xf];
    } else {
      out += static_cast<char>(c);
    }
  }
  return out;
}

std::optional<nlohmann::json> parse_json_text(std::string_view text, const std::string& path,
                                              std::string& error) {
  if (std::size_t at = json_nesting_exceeded_at(text)) {
    error = path + ": nested deeper than " + std::to_string(kMaxJsonNesting) + " levels at byte " +
            std::to_string(at);
    return std::nullopt;
  }
  try {
    return nlohmann::json::parse(text);
  } catch (const nlohmann::json::parse_error& e) {
    // The parser's byte offset is the most precise place we have for a syntax error.
    error = path + ": not valid JSON at byte " + std::to_string(e.byte) + ": " + e.what();
    return std::nullopt;
  } catch (const nlohmann::json::exception& e) {
    // A number too large for a double ("1e400") comes as out_of_range, which carries the text but no byte.
    error = path + ": not valid JSON: " + e.what();
    return std::nullopt;
  }
}

std::optional<nlohmann::json> read_json_file(const std::string& path, std::string& error) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    error = path + ": cannot open the file";
    return std::nullopt;
  }
  std::stringstream text;
  text << in.rdbuf();
  return parse_json_text(text.view(), path, error);
}

}  // namespace engine
