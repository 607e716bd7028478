/*
 * Turns argv into a CommandLine in two passes. CLI11 goes first, running a check on the text of
 * single flags and writing plain ones straight into the RunOptions; the second pass, in
 * parse_command_line, makes the checks that need several flags together or the asset folder. Flags
 * whose absence matters land in locals and are copied over only when they were given. The first
 * check that fails ends the work, and its message comes back as an engine::Error naming the flag
 * where one is known.
 */
#include "app/cli.h"

#include <CLI/CLI.hpp>
#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <optional>
#include <utility>
#include <vector>

#include "app/asset_dir.h"
#include "game/core/saved_keys.h"

namespace app {

// A variable that is set but empty counts as unset. With neither variable usable the path starts
// at ".", so it depends on the working directory.
std::string default_data_dir() {
  if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg) return std::string(xdg) + "/mallcart";
  const char* home = std::getenv("HOME");
  return std::string(home && *home ? home : ".") + "/.local/share/mallcart";
}

namespace {

// The first field of the error, which holds a path for errors about files, stays empty here.
engine::Error flag_error(std::string flag, std::string message) {
  return {"", std::move(flag), std::move(message)};
}

// CLI11's lines about one option start with its name ("--fps: must be at least 1, got 0"); that name is the
// place. Lines about the command line as a whole ("The following arguments were not expected: --bogus") have
// none.
engine::Error parse_error(const std::string& line) {
  // The colon must come before the first space, so that only a bare name is taken as the place: in
  // "--fps: must be" the colon is at 5 and the space at 6. A line like "--loop requires
  // --autoplay" has no colon and is kept whole.
  const std::size_t colon = line.find(": ");
  if (line.rfind("-", 0) == 0 && colon != std::string::npos && line.find(' ') > colon)
    return flag_error(line.substr(0, colon), line.substr(colon + 2));
  return flag_error("", line);
}

// Longest run a flag may ask for: about 16 weeks of game time, or as many frames at 1000 fps. Beyond it a
// run cannot end in any useful time, and the frame count derived from the seconds would overflow.
constexpr double kMaxRunSeconds = 1e7;
// The seconds are cast before multiplying, so the product is a whole number: 10,000,000 * 1000 =
// 10,000,000,000, which needs more than 32 bits.
constexpr long long kMaxRunFrames = static_cast<long long>(kMaxRunSeconds) * 1000;

// %g drops trailing zeros, so a limit of 1000 reads "1000" and not "1000.000000"; a large one such
// as 1e7 reads "1e+07".
std::string show_number(double v) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%g", v);
  return buf;
}

// A finite number in [min, max] (CLI11's own checks let NaN through and print the whole range of a double).
CLI::Validator finite_between(double min, double max, bool min_open) {
  // CLI11 takes an empty string from a validator as a pass and anything else as the message to
  // report. The bounds are captured by value because the lambda outlives this call.
  return CLI::Validator(
      [=](std::string& text) {
        char* end = nullptr;
        // strtod sets errno on a range error but does not clear it on success, so an old ERANGE
        // would otherwise refuse a good number.
        errno = 0;
        const double v = std::strtod(text.c_str(), &end);
        // strtod leaves `end` at the first character it could not use, so "5x" stops at the x and
        // is refused. Empty text needs its own test: there `end` already points at the terminator.
        if (text.empty() || *end != '\0') return "expected a number, got " + text;
        if (!std::isfinite(v) || errno == ERANGE) return "expected a finite number, got " + text;
        // With `min_open` the lower bound itself is refused: --seconds 0 fails against a minimum
        // of 0, while --fps 1 passes against a minimum of 1.
        if (min_open ? !(v > min) : !(v >= min))
          return (min_open ? "must be above " : "must be at least ") + show_number(min) + ", got " + text;
        if (!(v <= max)) return "must be at most " + show_number(max) + ", got " + text;
        return std::string();
      },
      "");
}

// A whole count of frames from 1 to kMaxRunFrames.
CLI::Validator frame_count() {
  // Works on the text before CLI11 converts it, so the option's own variable is filled only from a
  // count that passed.
  return CLI::Validator(
      [](std::string& text) {
        char* end = nullptr;
        errno = 0;
        const long long v = std::strtoll(text.c_str(), &end, 10);
        if (text.empty() || *end != '\0') return "expected a whole number, got " + text;
        // On overflow strtoll returns the nearest limit of long long and sets ERANGE, so errno is
        // tested beside the value.
        if (errno == ERANGE || v > kMaxRunFrames)
          return "must be at most " + std::to_string(kMaxRunFrames) + ", got " + text;
        return v > 0 ? std::string() : "must be above 0, got " + text;
      },
      "");
}

// "KEY=VALUE" with an integer value.
engine::Result<std::pair<std::string, int>> parse_set_key(const std::string& text) {
  // Splits at the first '=': "coins=12" gives the key "coins" and the value 12. In "a=b=3" the
  // value is "b=3", which fails the integer test below. An empty key is refused too.
  auto eq = text.find('=');
  if (eq == std::string::npos || eq == 0)
    return flag_error("--set-key", "expects KEY=VALUE, got \"" + text + "\"");
  std::string value = text.substr(eq + 1);
  char* end = nullptr;
  errno = 0;
  long v = std::strtol(value.c_str(), &end, 10);
  // A long may be wider than 32 bits, so the range is tested before the cast to int; ERANGE covers
  // text that does not even fit a long.
  if (value.empty() || *end != '\0' || errno == ERANGE || v < INT32_MIN || v > INT32_MAX)
    return flag_error("--set-key " + text, "the value must be a 32-bit integer");
  return std::pair<std::string, int>{text.substr(0, eq), static_cast<int>(v)};
}

// A flow is any scene list in <asset_dir>/flows/<name>.json; the name is a plain word so it cannot reach
// outside that folder.
std::optional<engine::Error> flow_error(const std::string& name, const std::string& asset_dir) {
  // Returns nothing when the flow is usable. The known names serve twice: to look the flow up, and
  // to list the choices in the message.
  const std::filesystem::path flows = std::filesystem::path(asset_dir) / "flows";
  std::vector<std::string> known;
  // With an error code, a flows folder that cannot be opened gives an empty loop instead of an
  // exception; the message below then leaves out the list of choices.
  std::error_code ec;
  for (const auto& entry : std::filesystem::directory_iterator(flows, ec))
    if (entry.path().extension() == ".json") known.push_back(entry.path().stem().string());
  // Directory order is unspecified; sorting keeps the message the same from run to run.
  std::sort(known.begin(), known.end());
  // The parameter is unsigned char because std::isalnum is undefined for negative values, which a
  // plain char can hold for bytes above 127.
  const bool plain = !name.empty() && std::all_of(name.begin(), name.end(), [](unsigned char c) {
    return std::isalnum(c) || c == '_' || c == '-';
  });
  if (plain && std::find(known.begin(), known.end(), name) != known.end()) return {};
  std::string message = "no flow file " + (flows / (name + ".json")).string();
  if (!known.empty()) {
    message += " (flows:";
    for (const auto& k : known) message += " " + k;
    message += ")";
  }
  return flag_error("--flow " + name, std::move(message));
}

}  // namespace

// Declares the options, parses, then settles what depends on more than one flag. The order of that
// last part matters: the asset folder is resolved before the flow is looked up in it, and the
// default data folder is filled in only after it is recorded whether one was given.
engine::Result<CommandLine> parse_command_line(int argc, char** argv) {
  CommandLine result;
  RunOptions& o = result.options;
  CLI::App cli{"Mallcart: drive a passenger cart through a shopping mall."};
  cli.set_help_all_flag("--help-all");

  // Holding places for flags that need a later step. Their zeros mean nothing by themselves: each
  // is copied into the options only if its flag was on the command line.
  std::vector<std::string> set_keys;
  long frames = 0;
  double seconds = 0;
  int level = 0, vehicle = 0, memory_mb = 0, loop_to = 0;
  double ad_fill = 0, ad_latency = 0;
  long bench_frames = 0;
  std::string render_scale;

  cli.add_option("--flow", o.flow, "Which flow to play: the name of a scene list in <assets>/flows");
  cli.add_flag("--headless", o.headless, "Run without a window");
  auto* data_dir_opt = cli.add_option("--data-dir", o.data_dir, "Settings store, analytics and advert logs");
  auto* assets_opt = cli.add_option("--assets", o.asset_dir, "Asset directory (scenes, levels, config)")
                         ->check(CLI::ExistingDirectory);
  auto* frames_opt = cli.add_option("--frames", frames, "Frames to run")->check(frame_count());
  auto* seconds_opt = cli.add_option("--seconds", seconds, "Game seconds to run")
                          ->check(finite_between(0, kMaxRunSeconds, true));
  // An exclusion in CLI11 works both ways, so it is declared on one of the two options only.
  frames_opt->excludes(seconds_opt);
  auto* scene_opt = cli.add_option("--scene", o.start_scene, "Start in this scene of the flow (e.g. AdsDemo)");
  cli.add_option("--fps", o.fps, "Frames per second of a headless run")
      ->check(finite_between(1, 1000, false));
  cli.add_option("--script", o.script_file, "Timed input script (JSON)")->check(CLI::ExistingFile);
  auto* autoplay_opt = cli.add_flag("--autoplay", o.autoplay, "Let the autopilot play what is on screen");
  auto* level_opt = cli.add_option("--level", level, "Start in the gameplay scene at this level")->check(CLI::Range(1, 15));
  auto* vehicle_opt = cli.add_option("--vehicle", vehicle, "Vehicle to drive")->check(CLI::Range(1, 4));
  // --level and --vehicle lead into the gameplay scene, so naming another start scene beside them
  // would be a contradiction.
  scene_opt->excludes(level_opt)->excludes(vehicle_opt);
  auto* exit_opt = cli.add_flag("--exit-on-result", o.exit_on_result, "End the run when a level shows its result");
  // The need runs one way: --autoplay is fine without --loop. --exit-on-result is excluded because
  // it would end the run at the first result, before anything could loop.
  auto* loop_opt = cli.add_flag("--loop", o.loop, "With --autoplay: after the last level go home and play from level 1 again")
                       ->needs(autoplay_opt)
                       ->excludes(exit_opt);
  auto* loop_to_opt = cli.add_option("--loop-to", loop_to, "With --loop: go home after this level instead of the last")
                          ->check(CLI::Range(1, 15))
                          ->needs(loop_opt);
  cli.add_option("--set-key", set_keys, "Write a saved key before the run (KEY=VALUE, repeatable)");
  auto* memory_opt = cli.add_option("--memory-mb", memory_mb, "Device memory to report")->check(CLI::NonNegativeNumber);
  cli.add_option("--platform", o.platform, "Platform to report")->check(CLI::IsMember({"android", "iphone", "desktop"}));
  auto* fill_opt = cli.add_option("--ad-fill", ad_fill, "Sandbox ad network fill rate")->check(CLI::Range(0.0, 1.0));
  auto* latency_opt = cli.add_option("--ad-latency", ad_latency, "Sandbox ad load latency in seconds")->check(CLI::Range(0.0, 60.0));
  cli.add_option("--report", o.report_file, "Write a JSON report of the run");
  cli.add_option("--record", o.record_file,
                 "Record the first level played into FILE (else into <data-dir>/replays)");
  auto* check_opt = cli.add_option("--replay-check", result.replay_check_dir,
                                   "Replay every recorded play in DIR headless and report the first mismatch")
                        ->check(CLI::ExistingDirectory);
  cli.add_option("--trace-writes", o.trace_writes_file, "Append a line for every settings-store write to FILE");
  cli.add_option("--screenshot", o.screenshot_file, "Save a PNG of the last frame (window mode)");
  cli.add_option("--screenshot-loading", o.loading_screenshots_dir,
                 "Save a PNG of every frame of each background scene load into DIR (window mode)");
  auto* bench_opt = cli.add_option("--bench-frames", bench_frames, "Measure frame times over N frames")
                        ->check(frame_count());
  auto* scale_opt =
      cli.add_option(
             "--render-scale", render_scale,
             "Draw the 3D scene at this fraction of the window (0.25..1), or \"auto\" to hold 60 fps; "
             "wins over the Picture setting for this run")
          ->check(CLI::Validator(
              [](std::string& text) {
                // The value stays text because it is either a word or a number; it is converted
                // after parsing. Both bounds are allowed, and a number too large for a double
                // becomes infinite and is refused as not finite.
                if (text == "auto") return std::string();
                char* end = nullptr;
                const double v = std::strtod(text.c_str(), &end);
                if (text.empty() || *end != '\0' || !std::isfinite(v))
                  return "expected auto or a number, got " + text;
                if (v < 0.25 || v > 1.0) return "must be from 0.25 to 1, got " + text;
                return std::string();
              },
              ""));
  cli.add_option("--width", o.width, "Window width")->check(CLI::Range(320, 7680));
  cli.add_option("--height", o.height, "Window height")->check(CLI::Range(240, 4320));

  auto* validate = cli.add_subcommand("validate",
                                      "Check scene and prefab files without running them (against --assets, "
                                      "else the data folder each lies in)");
  validate->add_option("files", result.validate_files, "Scene or prefab files")->required();

  auto* replay = cli.add_subcommand("replay", "Play a recorded level again and check its state every second");
  replay->add_option("file", result.replay_file, "A replay file (<data-dir>/replays/*.mcreplay)")->required();
  // Writes the same field as the main --headless, so the flag works before or after the word
  // "replay". The --data-dir and --report below share their fields in the same way.
  replay->add_flag("--headless", o.headless, "Replay without a window");
  auto* replay_data_opt = replay->add_option("--data-dir", o.data_dir,
                                             "Where the replay keeps its store (default: a scratch folder)");
  replay->add_option("--report", o.report_file, "Write a JSON report of the replay");

  // Both help requests derive from CLI::ParseError, so they have to be caught before it or asking
  // for help would be reported as an error.
  try {
    cli.parse(argc, argv);
  } catch (const CLI::CallForHelp& e) {
    std::cout << cli.help();
    result.command = CommandLine::Command::Exit;
    return result;
  } catch (const CLI::CallForAllHelp& e) {
    std::cout << cli.help("", CLI::AppFormatMode::All);
    result.command = CommandLine::Command::Exit;
    return result;
  } catch (const CLI::ParseError& e) {
    return parse_error(e.what());
  }

  // An option tests true when it was on the command line. Both --data-dir options are asked, since
  // either may have filled the field.
  result.data_dir_given = *data_dir_opt || *replay_data_opt;
  result.asset_dir_given = static_cast<bool>(*assets_opt);
  // An empty name would fall back to the player's own save folder without a word.
  if (result.data_dir_given && o.data_dir.empty())
    return flag_error("--data-dir", "expected a directory, got an empty name");
  // Stops at the first bad pair. Good ones keep their order on the command line, and a key given
  // twice is stored twice.
  for (const auto& text : set_keys) {
    auto kv = parse_set_key(text);
    if (!kv) return kv.errors();
    o.set_keys.push_back(*kv);
  }
  // Checked after parsing: the flow's file lives under --assets, which may come later on the line.
  const std::string assets = resolve_asset_dir(o.asset_dir);
  if (assets.empty())
    return flag_error("", "cannot find the game's data (" MALLCART_DATA_FROM_BIN
                          " from the executable's folder); name it with --assets DIR");
  // From here on the options hold the folder that was found, not the text that was typed.
  o.asset_dir = assets;
  // The subcommands play no flow from the command line, so a missing flow file must not stop them.
  if (!validate->parsed() && !replay->parsed()) {
    if (auto error = flow_error(o.flow, assets)) return *error;
  }
  // The option's own check allows 1 to 15 whatever the flow is; the template flow has its own
  // count, known to apply only once --flow has been read.
  if (o.flow == "template" && *level_opt && level > game::kTemplateLevelCount)
    return flag_error("--level",
                      "the template flow has " + std::to_string(game::kTemplateLevelCount) + " levels");
  if (o.loop && o.flow == "template") return flag_error("--loop", "only the main flow's levels loop");
  if (*frames_opt) o.frames = frames;
  if (*seconds_opt) o.seconds = seconds;
  if (*level_opt) o.level = level;
  if (*loop_to_opt) o.loop_to = loop_to;
  if (*vehicle_opt) o.vehicle = vehicle;
  if (*memory_opt) o.memory_mb = memory_mb;
  if (*fill_opt) o.ad_fill = ad_fill;
  if (*latency_opt) o.ad_latency = ad_latency;
  if (*bench_opt) o.bench_frames = bench_frames;
  if (*scale_opt) {
    if (render_scale == "auto") {
      o.render_scale_auto = true;
    } else {
      // The validator has already accepted this text as a number, so no error check is needed
      // here.
      o.render_scale = std::strtof(render_scale.c_str(), nullptr);
    }
  }
  // An empty name given on purpose was refused above, so empty here means that no folder was
  // named.
  if (o.data_dir.empty()) o.data_dir = default_data_dir();
  // Play stays when none of these apply. The last match wins, so --replay-check takes precedence
  // over a subcommand.
  if (validate->parsed()) result.command = CommandLine::Command::Validate;
  if (replay->parsed()) result.command = CommandLine::Command::Replay;
  if (*check_opt) result.command = CommandLine::Command::ReplayCheck;
  return result;
}

}  // namespace app
