#pragma once
// Small helpers for tests that drive the real binary through the shell.
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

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

// What one run of the game's binary left behind.
struct BinaryRun {
  int exit_code = -1;
  std::string stderr_text;
  nlohmann::json report;  // `dir`/report.json when the run wrote one
};

// Runs `binary` with `args`, its output and errors into files in `dir`, and reads back what it left there.
inline BinaryRun run_binary(const std::string& binary, const std::vector<std::string>& args,
                            const std::filesystem::path& dir) {
  std::string command = quoted(binary);
  for (const std::string& a : args) command += " " + quoted(a);
  command += " >" + quoted((dir / "stdout.txt").string()) + " 2>" + quoted((dir / "stderr.txt").string());
  const int status = std::system(command.c_str());
  BinaryRun run;
  run.exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  run.stderr_text = slurp(dir / "stderr.txt");
  std::ifstream report(dir / "report.json");
  if (report) run.report = nlohmann::json::parse(report, nullptr, false);
  return run;
}

}  // namespace testsupport
