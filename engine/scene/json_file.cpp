/*
 * Loads JSON data files in two steps that can also be used alone: the bytes are read under a type
 * and size limit, then checked for nesting depth and parsed while a callback looks for repeated
 * keys. Failures come back as Error values carrying the path, and parser exceptions are turned
 * into them here. A separate check decides whether a path named in an asset stays below the asset
 * root.
 */
#include "engine/scene/json_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <set>
#include <vector>

namespace engine {

// Counts brackets without parsing, so it also works on malformed text. The result is i + 1 because
// 0 means the limit was kept, even when the first byte is a bracket.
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
      // A stray closing bracket at depth 0 is skipped, since the unsigned count would wrap; the
      // parser reports it later.
      --depth;
    }
  }
  return 0;
}

Result<nlohmann::json> parse_json_text(std::string_view text, const std::string& path) {
  // Must come before the parse: a value nested too deeply would already be a danger when it is
  // destroyed.
  if (std::size_t at = json_nesting_exceeded_at(text))
    return Error{
        path, "",
        "nested deeper than " + std::to_string(kMaxJsonNesting) + " levels at byte " + std::to_string(at)};
  // Each open object's keys so far and where it stands, so a repeated key can be named by its pointer.
  struct Level {
    bool object = false;
    std::set<std::string> keys;
    std::string key;        // the member being read (objects)
    std::size_t index = 0;  // the element being read (arrays)
  };
  std::vector<Level> levels;
  std::optional<Error> duplicate;  // the first repeated key, at its pointer
  // JSON Pointer escaping, so that a key holding a slash stays one step of the path: "a/b" becomes
  // "a~1b".
  auto escape = [](const std::string& key) {
    std::string out;
    for (char c : key) out += c == '~' ? "~0" : c == '/' ? "~1" : std::string(1, c);
    return out;
  };
  // Moves an array on to its next element. For a nested container it runs after the pop, so the
  // parent array is the one that counts it; objects need nothing, as their next key event names
  // the member.
  auto element_done = [&levels] {
    if (!levels.empty() && !levels.back().object) ++levels.back().index;
  };
  const nlohmann::json::parser_callback_t watch = [&](int, nlohmann::json::parse_event_t event,
                                                      nlohmann::json& parsed) {
    using E = nlohmann::json::parse_event_t;
    switch (event) {
      case E::object_start:
      case E::array_start:
        levels.push_back({event == E::object_start, {}, {}, 0});
        break;
      case E::key: {
        Level& level = levels.back();
        level.key = parsed.get<std::string>();
        if (!level.keys.insert(level.key).second && !duplicate) {
          std::string pointer;
          // In {"a":[{},{"b":1,"b":2}]} the open levels stand at key a, index 1 and key b when the
          // second b arrives, which gives "/a/1/b".
          for (const Level& l : levels) pointer += "/" + (l.object ? escape(l.key) : std::to_string(l.index));
          duplicate =
              Error{path, std::move(pointer),
                    "duplicate key \"" + level.key + "\" in one object (only one value may be given)"};
        }
        break;
      }
      case E::object_end:
      case E::array_end:
        levels.pop_back();
        element_done();
        break;
      case E::value:
        element_done();
        break;
    }
    return true;
  };
  try {
    nlohmann::json doc = nlohmann::json::parse(text, watch);
    // Looked at only after the whole text has parsed, so a syntax error anywhere is reported ahead
    // of a repeated key.
    if (duplicate) return *duplicate;
    return doc;
  } catch (const nlohmann::json::parse_error& e) {
    // The parser's byte offset is the most precise place we have for a syntax error.
    return Error{path, "", "not valid JSON at byte " + std::to_string(e.byte) + ": " + e.what()};
  } catch (const nlohmann::json::exception& e) {
    // A number too large for a double ("1e400") comes as out_of_range, which carries the text but no byte.
    return Error{path, "", std::string("not valid JSON: ") + e.what()};
  }
}

Result<std::string> read_data_file(const std::string& path) {
  auto fail = [&path](std::string message) {
    return Result<std::string>(Error{path, "", std::move(message)});
  };
  // Non-blocking, so that opening a FIFO returns at once; its type is then refused before any read.
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
  if (fd < 0) return fail(std::string("cannot open the file (") + std::strerror(errno) + ")");
  struct stat st {};
  // Asks the open descriptor, not the path, so the type and size belong to the very file that is
  // read below.
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    const char* what = S_ISDIR(st.st_mode)                          ? "a directory"
                       : S_ISFIFO(st.st_mode)                       ? "a FIFO"
                       : S_ISCHR(st.st_mode) || S_ISBLK(st.st_mode) ? "a device"
                                                                    : "not a file";
    ::close(fd);
    return fail(std::string("not a regular file (") + what + ")");
  }
  if (static_cast<std::uint64_t>(st.st_size) > kMaxDataFileBytes) {
    ::close(fd);
    return fail("larger than " + std::to_string(kMaxDataFileBytes >> 20) + " MiB (" +
                std::to_string(st.st_size) + " bytes)");
  }
  std::string text;
  char buf[65536];
  for (;;) {
    const ssize_t n = ::read(fd, buf, sizeof buf);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      // The message is built before close(), which may overwrite errno.
      Result<std::string> failed = fail(std::string("cannot read the file (") + std::strerror(errno) + ")");
      ::close(fd);
      return failed;
    }
    if (n == 0) break;
    text.append(buf, static_cast<std::size_t>(n));
    // A file that grows while it is read is held to the same limit.
    if (text.size() > kMaxDataFileBytes) {
      ::close(fd);
      return fail("larger than " + std::to_string(kMaxDataFileBytes >> 20) + " MiB");
    }
  }
  ::close(fd);
  return text;
}

std::string asset_path_error(const std::string& relative, const std::string& asset_root) {
  namespace fs = std::filesystem;
  if (relative.empty()) return "an empty path";
  const fs::path p(relative);
  if (p.is_absolute() || p.has_root_name() || p.has_root_directory())
    return "\"" + relative + "\" is an absolute path; paths in assets are relative to the assets folder";
  // Works on the spelling alone: "a/../b" becomes "b" and passes, while "a/../../b" becomes "../b"
  // and is refused.
  const fs::path normal = p.lexically_normal();
  if (!normal.empty() && *normal.begin() == "..")
    return "\"" + relative + "\" leads out of the assets folder";
  if (asset_root.empty()) return {};
  // A link inside the tree may still point out of it.
  std::error_code ec;
  const fs::path root = fs::weakly_canonical(asset_root, ec);
  // The weak form resolves links in the part of the path that exists and accepts a missing tail,
  // so a file not there yet is no error here.
  const fs::path full = fs::weakly_canonical(fs::path(asset_root) / normal, ec);
  if (!ec) {
    // With the root at /data/assets, a link leading to /data/other/x gives "../other/x", whose
    // first part shows that it left the tree.
    const fs::path inside = full.lexically_relative(root);
    if (inside.empty() || *inside.begin() == "..")
      return "\"" + relative + "\" leads out of the assets folder";
  }
  return {};
}

Result<nlohmann::json> read_json_file(const std::string& path) {
  Result<std::string> text = read_data_file(path);
  if (!text) return text.errors();
  return parse_json_text(*text, path);
}

}  // namespace engine
