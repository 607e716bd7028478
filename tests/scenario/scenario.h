#pragma once
// Runs the real `mallcart --headless` binary as a player would see it and hands back its JSON report.
// Each Scenario owns a fresh data directory (settings store, ad and analytics logs) for this process;
// running it again reuses that directory, which is how a test plays a second start of the game.
#include <initializer_list>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace scenario {

struct Result {
  int exit_code = -1;
  nlohmann::json report;    // null when the run wrote none
  std::string stderr_text;  // everything the binary printed on stderr
  std::string data_dir;
};

class Scenario {
 public:
  // `name` tells runs apart in the temp folder; it must be a plain file-name word.
  explicit Scenario(const std::string& name);
  ~Scenario();
  Scenario(const Scenario&) = delete;
  Scenario& operator=(const Scenario&) = delete;

  // Flags after `--headless --data-dir D --report R`, e.g. {"--flow", "fixture", "--seconds", "20"}.
  Scenario& args(std::initializer_list<std::string> more);
  Scenario& args(const std::vector<std::string>& more);
  // Writes the steps as the run's input script and passes `--script`.
  Scenario& script(const nlohmann::json& steps);
  // Forgets the flags and script given so far; the data directory stays.
  Scenario& reset_args();

  Result run() const;

  const std::string& data_dir() const { return data_dir_; }

 private:
  std::string data_dir_;
  std::vector<std::string> args_;
};

// The value of a saved key in a report, or `fallback` when the run never wrote it.
long long saved_key(const nlohmann::json& report, const std::string& key, long long fallback = -1);

// True when a log line of the report contains `text`.
bool logged(const nlohmann::json& report, const std::string& text);

}  // namespace scenario
