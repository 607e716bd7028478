/*
 * Turns the query of a web address into a command line that plays the game. The query is split at
 * '&', each part is decoded and checked against a fixed table of options, and what passes becomes
 * "--name value" arguments, while what fails becomes a line of explanation. The arguments then go
 * through the ordinary command-line parser, and if it refuses them the game starts with none. The
 * raw query comes from the browser's location in an Emscripten build and is empty elsewhere.
 */
#include "app/page_query.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdlib>
#include <optional>
#include <utility>

#ifdef __EMSCRIPTEN__
#include <emscripten/emscripten.h>

// clang-format off
EM_JS(char*, mallcart_page_query, (), {
  const text = (typeof location === "undefined") ? "" : String(location.search);
  const size = lengthBytesUTF8(text) + 1;
  const out = _malloc(size);
  stringToUTF8(text, out, size);
  return out;
});
// clang-format on
#endif

namespace app {
namespace {

struct PageOption {
  std::string_view name;
  bool takes_value;
};

// A name that is not in this table is reported and dropped before the command-line parser sees it.
// takes_value decides whether a value is required or refused.
constexpr std::array<PageOption, 7> kPageOptions = {{
    {"autoplay", false},
    {"loop", false},
    {"level", true},
    {"vehicle", true},
    {"flow", true},
    {"loop-to", true},
    {"platform", true},
}};

int hex_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// nullopt for a malformed %-escape.
std::optional<std::string> percent_decoded(std::string_view text) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '+') {
      out += ' ';
    } else if (text[i] == '%') {
      // Two characters must follow the '%': in "a%4" i is 1 and the size is 3, so the escape is
      // cut short and refused.
      if (i + 2 >= text.size()) return std::nullopt;
      const int hi = hex_value(text[i + 1]);
      const int lo = hex_value(text[i + 2]);
      if (hi < 0 || lo < 0) return std::nullopt;
      // "%2D" gives hi 2 and lo 13, so 2 * 16 + 13 = 45, which is '-'.
      out += static_cast<char>(hi * 16 + lo);
      i += 2;
    } else {
      out += text[i];
    }
  }
  return out;
}

// Starts with a letter or digit, so the command line can never read it as an option of its own.
bool plain_word(std::string_view v) {
  return !v.empty() && v.size() <= 32 && std::isalnum(static_cast<unsigned char>(v.front())) &&
         std::all_of(v.begin(), v.end(),
                     [](unsigned char c) { return std::isalnum(c) || c == '-' || c == '_' || c == '.'; });
}

// A parameter shown in a line: cut short and with anything unprintable replaced.
std::string shown(std::string_view text) {
  std::string out;
  for (unsigned char c : text.substr(0, 40)) out += std::isprint(c) ? static_cast<char>(c) : '?';
  return text.size() > 40 ? out + "..." : out;
}

}  // namespace

PageArguments arguments_from_query(std::string_view query) {
  if (!query.empty() && query.front() == '?') query.remove_prefix(1);
  // In the order first given; a repeat replaces the value in place.
  std::vector<std::pair<const PageOption*, std::string>> chosen;
  PageArguments out;
  while (!query.empty()) {
    const std::size_t amp = query.find('&');
    const std::string_view part = query.substr(0, amp);
    // The last part has no '&' after it, so the query is emptied to end the loop; npos + 1 would
    // wrap to 0 and yield the same text again.
    query = amp == std::string_view::npos ? std::string_view() : query.substr(amp + 1);
    if (part.empty()) continue;
    const std::size_t eq = part.find('=');
    const std::optional<std::string> name = percent_decoded(part.substr(0, eq));
    // A part without '=' gets an empty value, so "loop" and "loop=" read alike. Only the first '='
    // splits: "level=1=2" has the value "1=2", which plain_word then refuses.
    const std::optional<std::string> value =
        eq == std::string_view::npos ? std::optional<std::string>("") : percent_decoded(part.substr(eq + 1));
    if (!name || !value) {
      out.ignored.push_back("\"" + shown(part) + "\": malformed %-escape");
      continue;
    }
    const auto option = std::find_if(kPageOptions.begin(), kPageOptions.end(),
                                     [&](const PageOption& o) { return o.name == *name; });
    if (option == kPageOptions.end()) {
      out.ignored.push_back("\"" + shown(*name) + "\": not an option a page address may set");
      continue;
    }
    if (!option->takes_value && !value->empty()) {
      out.ignored.push_back("\"" + shown(*name) + "\": takes no value");
      continue;
    }
    if (option->takes_value && !plain_word(*value)) {
      out.ignored.push_back(
          "\"" + shown(*name) + "\": " +
          (value->empty() ? std::string("needs a value") : "\"" + shown(*value) + "\" is not a plain word"));
      continue;
    }
    // Table entries are compared by address, which works because the table is static.
    // "level=1&autoplay&level=2" ends as --level 2 --autoplay. A repeat that was refused above
    // never gets here, so the earlier value stands.
    auto same =
        std::find_if(chosen.begin(), chosen.end(), [&](const auto& c) { return c.first == &*option; });
    if (same != chosen.end()) {
      same->second = *value;
    } else {
      chosen.emplace_back(&*option, *value);
    }
  }
  for (const auto& [option, value] : chosen) {
    out.args.push_back("--" + std::string(option->name));
    if (option->takes_value) out.args.push_back(value);
  }
  return out;
}

CommandLine page_command_line(std::string_view query, const std::function<void(std::string)>& log) {
  PageArguments page = arguments_from_query(query);
  for (const std::string& line : page.ignored)
    if (log) log("page address: left out " + line);
  // Takes the strings by value because argv needs writable characters. The program name goes in
  // before any pointer is taken, since inserting moves the strings.
  auto parse = [](std::vector<std::string> args) {
    args.insert(args.begin(), "mallcart");
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    return parse_command_line(static_cast<int>(argv.size()), argv.data());
  };
  engine::Result<CommandLine> cmd = parse(page.args);
  // Parsing without error is not enough: a command other than Play is turned down as well.
  if (cmd && cmd->command == CommandLine::Command::Play) return std::move(*cmd);
  if (log) {
    const std::string why = cmd ? "they ask for something other than a play" : cmd.error().text();
    log("page address: its options were refused (" + why + "); starting without them");
  }
  // No options at all always make a play.
  engine::Result<CommandLine> plain = parse({});
  return plain ? std::move(*plain) : CommandLine{};
}

std::string page_address_query() {
#ifdef __EMSCRIPTEN__
  char* text = mallcart_page_query();
  std::string query = text ? text : "";
  std::free(text);
  return query;
#else
  return {};
#endif
}

}  // namespace app
