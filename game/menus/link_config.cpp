/*
 * Turns the link settings into a LinkConfig and treats two kinds of fault differently. A
 * structural fault, such as a missing or unknown key, ends the parse with one error, while an
 * unusable address goes on a refused list and parsing continues. load_link_config reads the whole
 * text and hands it to parse_link_config, whose Reader collects both kinds. configured_links keeps
 * the outcome per asset root, so later calls reread nothing.
 */
#include "game/menus/link_config.h"

#include <algorithm>
#include <cctype>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "engine/device/link_check.h"
#include "engine/scene/world.h"

namespace game {

namespace {

using nlohmann::json;

// 1-based line of `"key": value` in the file's text (0 when it cannot be found, e.g. written unusually).
int line_of(const std::string& text, const std::string& key, const json& value) {
  // Both parts are compared in the form the JSON library writes, so an address spelled with \/ in
  // the file is not found and gives 0. The value is matched as well as the key because
  // privacyPolicy and termsOfUse occur under consent and again under each publisher.
  const std::string quoted = json(key).dump();
  const std::string written = value.dump();
  for (std::size_t at = text.find(quoted); at != std::string::npos; at = text.find(quoted, at + 1)) {
    std::size_t p = at + quoted.size();
    while (p < text.size() && std::isspace(static_cast<unsigned char>(text[p]))) ++p;
    // Quoted text without a colon after it is a value that happens to equal the key.
    if (p >= text.size() || text[p] != ':') continue;
    ++p;
    while (p < text.size() && std::isspace(static_cast<unsigned char>(text[p]))) ++p;
    if (text.compare(p, written.size(), written) == 0)
      return 1 +
             static_cast<int>(std::count(text.begin(), text.begin() + static_cast<std::ptrdiff_t>(at), '\n'));
  }
  return 0;
}

// Holds references to the caller's strings, so it must not outlive them. A set error ends the
// parse; refused just gathers entries.
struct Reader {
  const std::string& source;
  const std::string& text;
  std::optional<engine::Error> error;
  std::vector<engine::Error> refused;

  bool fail(const std::string& pointer, const std::string& what) {
    // The first error is kept; the false result lets callers return it directly or chain it.
    if (!error) error = engine::Error{source, pointer, what};
    return false;
  }
  const json* object_at(const json& parent, const std::string& key, const std::string& pointer) {
    auto it = parent.find(key);
    if (it == parent.end()) return fail(pointer, "missing \"" + key + "\""), nullptr;
    if (!it->is_object())
      return fail(pointer + "/" + key, std::string("expected an object, got ") + it->type_name()), nullptr;
    // Points into the parsed document, which must stay alive while the pointer is used.
    return &*it;
  }
  // Returns false only for a missing key. A refused value leaves out untouched and returns true,
  // so the && chain in parse_link_config goes on to the next address.
  bool address(const json& parent, const std::string& key, const std::string& pointer, std::string& out) {
    auto it = parent.find(key);
    if (it == parent.end()) return fail(pointer, "missing \"" + key + "\"");
    const std::string at = pointer + "/" + key;
    // One bad address is refused on its own; the others stay usable.
    std::optional<std::string> why;
    if (!it->is_string())
      why = std::string("expected an address string, got ") + it->type_name();
    else
      why = engine::link_refusal(it->get<std::string>());
    if (why) {
      const int line = line_of(text, key, *it);
      refused.push_back(engine::Error{source + (line ? ":" + std::to_string(line) : std::string()), at,
                                      *why + "; this link is refused"});
      return true;
    }
    out = it->get<std::string>();
    return true;
  }
  bool only_keys(const json& object, std::initializer_list<const char*> allowed, const std::string& pointer) {
    for (auto& [key, value] : object.items()) {
      bool known = false;
      for (const char* a : allowed) known = known || key == a;
      if (!known) return fail(pointer + "/" + key, "unknown key");
    }
    return true;
  }
};

}  // namespace

engine::Result<LinkFile> parse_link_config(const std::string& text, const std::string& source) {
  // With exceptions off, bad JSON comes back as a discarded value.
  json doc = json::parse(text, nullptr, false);
  if (doc.is_discarded()) return engine::Error{source, "", "not valid JSON"};
  Reader r{source, text, {}, {}};
  if (!doc.is_object()) return engine::Error{source, "/", "expected an object"};
  LinkConfig config;
  const json* store = r.object_at(doc, "store", "");
  const json* consent = store ? r.object_at(doc, "consent", "") : nullptr;
  const json* publishers = consent ? r.object_at(doc, "publishers", "") : nullptr;
  // publishers is non-null only when all three sections were found, so testing it first guards the
  // dereferences of store and consent further along the chain.
  bool ok = publishers && r.only_keys(doc, {"store", "consent", "publishers"}, "") &&
            r.only_keys(*store, {"developerPage", "gamePage"}, "/store") &&
            r.address(*store, "developerPage", "/store", config.developerPage) &&
            r.address(*store, "gamePage", "/store", config.gamePage) &&
            r.only_keys(*consent, {"privacyPolicy", "termsOfUse"}, "/consent") &&
            r.address(*consent, "privacyPolicy", "/consent", config.privacyPolicy) &&
            r.address(*consent, "termsOfUse", "/consent", config.termsOfUse);
  if (ok) {
    for (auto& [name, pages] : publishers->items()) {
      const std::string at = "/publishers/" + name;
      if (!pages.is_object()) {
        ok = r.fail(at, std::string("expected an object, got ") + pages.type_name());
        break;
      }
      PublisherPages p;
      ok = r.only_keys(pages, {"privacyPolicy", "termsOfUse"}, at) &&
           r.address(pages, "privacyPolicy", at, p.privacyPolicy) &&
           r.address(pages, "termsOfUse", at, p.termsOfUse);
      if (!ok) break;
      config.publishers.emplace(name, std::move(p));
    }
  }
  // Each path that clears ok has gone through fail, so error holds a value.
  if (!ok) return *r.error;
  return LinkFile{std::move(config), std::move(r.refused)};
}

engine::Result<LinkFile> load_link_config(const std::filesystem::path& file) {
  std::ifstream in(file);
  if (!in) return engine::Error{file.string(), "", "cannot open the link settings"};
  std::stringstream text;
  text << in.rdbuf();
  return parse_link_config(text.str(), file.string());
}

const LinkConfig& configured_links(engine::World& world) {
  // Failures are cached too: a file repaired during the run is not read again for that root. Map
  // nodes stay in place, so a returned reference survives later insertions.
  static std::map<std::string, engine::Result<LinkFile>, std::less<>> by_root;
  static const LinkConfig empty;
  const std::string& root = world.settings().asset_root;
  auto it = by_root.find(root);
  if (it == by_root.end()) {
    it = by_root.emplace(root, load_link_config(std::filesystem::path(root) / "config" / "links.json")).first;
    if (it->second) {
      for (const engine::Error& refused : it->second->refused) world.log(refused.text());
    }
  }
  if (!it->second) {
    world.log(it->second.error().text());
    return empty;
  }
  return it->second->config;
}

}  // namespace game
