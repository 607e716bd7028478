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

struct LinkConfigResult {
  std::optional<LinkConfig> config;
  std::string error;  // "<file>: <json pointer>: <what is wrong>" when config is empty
  // One line per address that was refused ("<file>:<line>: <json pointer>: <why>"); its field stays empty,
  // which the link opener refuses, and every other address is kept.
  std::vector<std::string> refused;
};

LinkConfigResult load_link_config(const std::filesystem::path& file);
LinkConfigResult parse_link_config(const std::string& text, const std::string& source);

// The links of the World's assets (config/links.json below its asset root), read once per asset root. A
// missing or broken file logs its error on every call and gives empty addresses, which the link opener
// refuses with a line of its own.
const LinkConfig& configured_links(engine::World& world);

}  // namespace game
