#pragma once
// The web page's address query as the game's command-line options, so a link such as
// "index.html?autoplay&level=1" starts a run the way `mallcart --autoplay --level 1` does.
//
// The address is outside input: anyone can send a player a link. Only options that choose what to play
// are taken (autoplay, level, vehicle, flow, loop, loop-to, platform); nothing that names a file or a folder
// (data, assets, scripts, reports, recordings, screenshots) and nothing that writes saved keys. A value
// must be a plain word (letters, digits, '-', '_', '.', starting with a letter or digit), so it can never be
// read as a path or a second option. Everything else is left out with a line saying why.
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "app/cli.h"

namespace app {

struct PageArguments {
  std::vector<std::string> args;     // as on a command line, without the program name
  std::vector<std::string> ignored;  // one line for each parameter left out
};

// `query` with or without its leading '?'; parameters are separated by '&' and are percent-encoded as
// browsers send them ('+' is a space). A later parameter of the same name replaces an earlier one.
PageArguments arguments_from_query(std::string_view query);

// The run's command line from the page's query. Each ignored parameter, and options that the command line
// refuses (then the game starts without any of them: a bad link must still open the game), go to `log`.
CommandLine page_command_line(std::string_view query, const std::function<void(std::string)>& log);

// The query of the page the game runs in ("?autoplay&level=1"); empty outside the browser.
std::string page_address_query();

}  // namespace app
