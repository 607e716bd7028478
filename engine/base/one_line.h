#pragma once
// Text from outside (keys, names and paths from data files, links, a database's own reports) goes into log
// lines, error messages, the write trace and the JSON report. One rule keeps each of those one line and
// valid UTF-8 whatever the text holds: a control byte (below 0x20, and 0x7f) and a byte that is not part of
// a well-formed UTF-8 sequence are written as \xNN; everything else, other languages' letters included, stays
// as it is.
#include <string>
#include <string_view>

namespace engine {

std::string one_line(std::string_view text);

// As one_line, between double quotes, with `"` and `\` escaped by a backslash so the end of the text cannot
// be mistaken.
std::string quoted_line(std::string_view text);

}  // namespace engine
