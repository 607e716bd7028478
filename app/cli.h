#pragma once
#include <string>
#include <vector>

#include "app/run_options.h"
#include "engine/base/error.h"

namespace app {

struct CommandLine {
  enum class Command { Play, Validate, Replay, ReplayCheck, Exit } command = Command::Play;
  RunOptions options;
  std::vector<std::string> validate_files;
  std::string replay_file;       // replay FILE
  std::string replay_check_dir;  // --replay-check DIR
  bool data_dir_given = false;   // a replay plays in a scratch folder unless told where
  bool asset_dir_given = false;  // validate judges a file by the data folder it lies in unless told
};

// Parses argv. Help is printed here and gives Command::Exit. A bad flag or value is an error whose place is
// the flag (with the value when the flag may be given more than once); the caller prints it as one line and
// exits 2, as scripts calling the game expect.
engine::Result<CommandLine> parse_command_line(int argc, char** argv);

}  // namespace app
