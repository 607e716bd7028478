#include "packages/adnet/ad_config.h"

#include <cmath>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

namespace pkg {
namespace {

using nlohmann::json;

// Thrown only inside this file: carries the JSON pointer of the offending value.
struct ConfigError {
  std::string pointer;
  std::string what;
};

const json& member(const json& object, const std::string& pointer, const char* key) {
  auto it = object.find(key);
  if (it == object.end()) throw ConfigError{pointer + "/" + key, "missing"};
  return *it;
}

std::string unit_id(const json& value, const std::string& pointer) {
  if (!value.is_string()) throw ConfigError{pointer, "expected a string"};
  auto text = value.get<std::string>();
  if (text.empty()) throw ConfigError{pointer, "must not be empty"};
  return text;
}

void read_optional_unit(const json& object, const char* key, std::string& out) {
  if (auto it = object.find(key); it != object.end()) out = unit_id(*it, std::string("/") + key);
}

double number(const json& value, const std::string& pointer) {
  if (!value.is_number()) throw ConfigError{pointer, "expected a number"};
  double v = value.get<double>();
  if (!std::isfinite(v)) throw ConfigError{pointer, "expected a finite number"};
  return v;
}

void reject_unknown(const json& object, const std::string& pointer,
                    std::initializer_list<const char*> known) {
  for (const auto& [key, value] : object.items()) {
    bool found = false;
    for (const char* k : known) found = found || key == k;
    if (!found) throw ConfigError{pointer + "/" + key, "unknown setting"};
  }
}

SandboxSettings read_sandbox(const json& object) {
  if (!object.is_object()) throw ConfigError{"/sandbox", "expected an object"};
  reject_unknown(object, "/sandbox",
                 {"fill", "latency_seconds", "seed", "auto_close_seconds", "headless_auto_close_seconds",
                  "reward_after_seconds"});
  SandboxSettings s;
  if (auto it = object.find("fill"); it != object.end()) s.fill = number(*it, "/sandbox/fill");
  if (auto it = object.find("latency_seconds"); it != object.end())
    s.latency_seconds = number(*it, "/sandbox/latency_seconds");
  if (auto it = object.find("seed"); it != object.end()) {
    if (!it->is_number_unsigned()) throw ConfigError{"/sandbox/seed", "expected a non-negative integer"};
    s.seed = it->get<std::uint64_t>();
  }
  if (auto it = object.find("auto_close_seconds"); it != object.end() && !it->is_null())
    s.auto_close_seconds = number(*it, "/sandbox/auto_close_seconds");
  if (auto it = object.find("headless_auto_close_seconds"); it != object.end())
    s.headless_auto_close_seconds = number(*it, "/sandbox/headless_auto_close_seconds");
  if (auto it = object.find("reward_after_seconds"); it != object.end())
    s.reward_after_seconds = number(*it, "/sandbox/reward_after_seconds");
  if (auto problem = validate(s); !problem.empty()) throw ConfigError{"/sandbox", problem};
  return s;
}

AdConfig read_config(const json& root) {
  if (!root.is_object()) throw ConfigError{"", "expected an object"};
  reject_unknown(root, "",
                 {"app_id", "interstitial_ids", "banner_id", "rewarded_video_id", "test_interstitial_id",
                  "test_banner_id", "sandbox"});
  AdConfig c;
  c.app_id = unit_id(member(root, "", "app_id"), "/app_id");
  const json& ids = member(root, "", "interstitial_ids");
  if (!ids.is_array() || ids.size() != 3)
    throw ConfigError{"/interstitial_ids", "expected an array of 3 unit ids"};
  for (std::size_t i = 0; i < 3; ++i)
    c.interstitial_ids[i] = unit_id(ids[i], "/interstitial_ids/" + std::to_string(i));
  c.banner_id = unit_id(member(root, "", "banner_id"), "/banner_id");
  c.rewarded_video_id = unit_id(member(root, "", "rewarded_video_id"), "/rewarded_video_id");
  read_optional_unit(root, "test_interstitial_id", c.test_interstitial_id);
  read_optional_unit(root, "test_banner_id", c.test_banner_id);
  if (auto it = root.find("sandbox"); it != root.end()) c.sandbox = read_sandbox(*it);
  return c;
}

}  // namespace

AdConfigResult parse_ad_config(const std::string& text, const std::string& source) {
  json root;
  try {
    root = json::parse(text);
  } catch (const json::parse_error& e) {
    return {std::nullopt, source + ": not valid JSON at byte " + std::to_string(e.byte)};
  }
  try {
    return {read_config(root), {}};
  } catch (const ConfigError& e) {
    return {std::nullopt, source + ": " + (e.pointer.empty() ? std::string("/") : e.pointer) + ": " + e.what};
  }
}

AdConfigResult load_ad_config(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) return {std::nullopt, file.string() + ": cannot be read"};
  std::ostringstream text;
  text << in.rdbuf();
  return parse_ad_config(text.str(), file.string());
}

}  // namespace pkg
