#pragma once
#include <string>
#include <vector>

#include "app/run_options.h"

namespace app {

struct CommandLine {
  enum class Command { Play, Validate, Replay, ReplayCheck, Exit } command = Command::Play;
  RunOptions options;
  std::vector<std::string> validate_files;
  std::string replay_file;       // replay FILE
  std::string replay_check_dir;  // --replay-check DIR
  bool data_dir_given = false;   // a replay plays in a scratch folder unless told where
  int exit_code = 0;  // for Command::Exit (help, or a bad flag: 2 with the message already printed)
};

// Parses argv. Bad flags or values print one line on stderr and give Command::Exit with code 2.
CommandLine parse_command_line(int argc, char** argv);

}  // namespace app
