#pragma once
// Reading a JSON data file (scene, prefab, input script) into a value, or an error naming the file and the
// byte or the JSON pointer where it went wrong.
#include <cstddef>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>

#include "engine/base/error.h"
#include "engine/base/one_line.h"

namespace engine {

// Deepest nesting of arrays and objects a data file may have. Parsing itself does not recurse, but copying,
// comparing or destroying a value does, once per level, so a file nested some ten thousand deep would
// overflow the stack well after it parsed. Our files nest a few dozen levels deep.
constexpr std::size_t kMaxJsonNesting = 256;

// The 1-based byte offset of the bracket that opens level kMaxJsonNesting + 1, or 0 when the text stays
// within it. Brackets inside strings do not count.
std::size_t json_nesting_exceeded_at(std::string_view text);

// Parses `text` (read from `path`, which only names it in errors). An error of `path` is
// "not valid JSON at byte N: ...", "not valid JSON: ..." (a number out of range, quoted),
// "nested deeper than 256 levels at byte N", or "duplicate key \"k\" ..." with the key's JSON pointer as
// its place.
Result<nlohmann::json> parse_json_text(std::string_view text, const std::string& path);

// Largest data file we read. Our biggest scene is a few hundred kilobytes; the limit stops "/dev/zero" or a
// runaway file from being read into memory whole.
constexpr std::size_t kMaxDataFileBytes = 16u << 20;

// Reads a data file whole. Only a regular file of at most kMaxDataFileBytes is read: a FIFO (which would
// block), a device or a directory is refused without reading from it. An error of `path` is
// "cannot open the file (...)", "not a regular file (...)" or "larger than ...".
Result<std::string> read_data_file(const std::string& path);

// Why a path named inside an asset (a prefab, a flow's scene file) may not be used, or empty when it is a
// relative path that stays inside `asset_root`: no absolute paths, no ".." that leads out, and no link
// inside the tree that points out of it. With an empty `asset_root` only the spelling is checked (for a
// field read before the scene knows its root).
std::string asset_path_error(const std::string& relative, const std::string& asset_root);

// Reads and parses the file, with the errors of read_data_file and parse_json_text. The parse refuses an
// object that has the same key twice ("<path>: <pointer>: duplicate key ..."): the parser would keep only
// the last, and the first would be silently lost.
Result<nlohmann::json> read_json_file(const std::string& path);

}  // namespace engine
