/*
 * Joins the non-empty parts of an Error into one printable line, singly or for a list in order.
 */
#include "engine/base/error.h"

#include "engine/base/one_line.h"

namespace engine {

std::string Error::text() const {
  std::string line = file;
  for (const std::string* part : {&place, &message}) {
    if (part->empty()) continue;
    if (!line.empty()) line += ": ";
    line += *part;
  }
  // Escaping the joined text covers all three parts at once.
  return one_line(line);
}

std::vector<std::string> error_lines(const std::vector<Error>& errors) {
  std::vector<std::string> lines;
  lines.reserve(errors.size());
  for (const Error& e : errors) lines.push_back(e.text());
  return lines;
}

}  // namespace engine
