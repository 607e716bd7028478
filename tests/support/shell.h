#pragma once
// Small helpers for tests that drive the real binary through the shell.
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace testsupport {

// `s` as one single-quoted shell word, whatever it holds.
inline std::string quoted(const std::string& s) {
  std::string q = "'";
  for (char c : s) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return q + "'";
}

// The whole file, byte for byte; empty when it cannot be read.
inline std::string slurp(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

}  // namespace testsupport
