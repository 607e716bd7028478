#pragma once
// External link addresses of a build (assets/config/links.json): the developer's and this game's store
// pages, the consent dialog's privacy-policy and terms-of-use pages, and each publisher's own pair of pages.
//
//   {"store": {"developerPage": "https://...", "gamePage": "https://..."},
//    "consent": {"privacyPolicy": "https://...", "termsOfUse": "https://..."},
//    "publishers": {"Larkmoor": {"privacyPolicy": "https://...", "termsOfUse": "https://..."}, ...}}
//
// Every address must be one the device's link opener accepts (absolute http or https).
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "engine/base/error.h"

namespace engine {
class World;
}

namespace game {

struct PublisherPages {
  std::string privacyPolicy;
  std::string termsOfUse;
};

struct LinkConfig {
  std::string developerPage;
  std::string gamePage;
  std::string privacyPolicy;
  std::string termsOfUse;
  std::map<std::string, PublisherPages, std::less<>> publishers;  // by publisher name
};

// A file that reads, with the addresses it refused. A refused address leaves its field empty, which the link
// opener refuses, and every other address is kept. The error of a refusal names the file with the line of
// the address when it can be found ("links.json:12"), the JSON pointer as its place, and why.
struct LinkFile {
  LinkConfig config;
  std::vector<engine::Error> refused;
};

// A file that does not read (not JSON, a missing or unknown key, a part of the wrong kind) is an error with
// the file and the JSON pointer; nothing of it is used.
engine::Result<LinkFile> load_link_config(const std::filesystem::path& file);
engine::Result<LinkFile> parse_link_config(const std::string& text, const std::string& source);

// The links of the World's assets (config/links.json below its asset root), read once per asset root. A
// missing or broken file logs its error on every call and gives empty addresses, which the link opener
// refuses with a line of its own.
const LinkConfig& configured_links(engine::World& world);

}  // namespace game
