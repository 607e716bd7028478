/*
 * Reads an ad configuration from JSON text or a file and returns either a complete AdConfig or one
 * error. load_ad_config reads the file and hands its text to parse_ad_config, which parses it and
 * lets a Reader check the values. Reader's methods return false on the first problem, after fail
 * has recorded it, and the callers pass that false straight up. Required settings must be present,
 * optional ones keep the defaults of AdConfig, and unknown names are refused.
 */
#include "packages/adnet/ad_config.h"

#include <cmath>
#include <fstream>
#include <nlohmann/json.hpp>
#include <optional>
#include <sstream>

namespace pkg {
namespace {

using nlohmann::json;

// Reads one document; the first problem met stops the reading and names the JSON pointer of its value.
struct Reader {
  std::string source;
  std::optional<engine::Error> error;

  // Keeps the first error if called again. It returns false every time, so a check can record its
  // problem and leave in one statement. An empty pointer, meaning the whole document, is shown as
  // "/".
  bool fail(const std::string& pointer, std::string what) {
    if (!error) error = engine::Error{source, pointer.empty() ? "/" : pointer, std::move(what)};
    return false;
  }

  // A null result means the error is already recorded. unit_id relies on this: it accepts null and
  // just returns false, so the two calls can be nested.
  const json* member(const json& object, const std::string& pointer, const char* key) {
    auto it = object.find(key);
    if (it == object.end()) {
      fail(pointer + "/" + key, "missing");
      return nullptr;
    }
    return &*it;
  }

  bool unit_id(const json* value, const std::string& pointer, std::string& out) {
    if (!value) return false;
    if (!value->is_string()) return fail(pointer, "expected a string");
    auto text = value->get<std::string>();
    if (text.empty()) return fail(pointer, "must not be empty");
    // Written only after all checks pass, so a refused value leaves the target as it was.
    out = std::move(text);
    return true;
  }

  // The pointer is built from "/" and the key, so this fits settings at the top level only.
  bool optional_unit(const json& object, const char* key, std::string& out) {
    auto it = object.find(key);
    return it == object.end() || unit_id(&*it, std::string("/") + key, out);
  }

  bool number(const json& value, const std::string& pointer, double& out) {
    if (!value.is_number()) return fail(pointer, "expected a number");
    const double v = value.get<double>();
    if (!std::isfinite(v)) return fail(pointer, "expected a finite number");
    out = v;
    return true;
  }

  // Absent keeps the default, but an explicit null is an error, since null is not a number. The
  // error pointer assumes that the object is the sandbox section.
  bool optional_number(const json& object, const char* key, double& out) {
    auto it = object.find(key);
    return it == object.end() || number(*it, std::string("/sandbox/") + key, out);
  }

  // Turns a misspelt optional setting into an error where it would otherwise silently keep its
  // default. For example, "latency" in the sandbox section gives "/sandbox/latency" with "unknown
  // setting". A new setting must be added to the list its caller passes, or files that use it are
  // refused.
  bool reject_unknown(const json& object, const std::string& pointer,
                      std::initializer_list<const char*> known) {
    for (const auto& [key, value] : object.items()) {
      bool found = false;
      for (const char* k : known) found = found || key == k;
      if (!found) return fail(pointer + "/" + key, "unknown setting");
    }
    return true;
  }

  bool sandbox(const json& object, SandboxSettings& s) {
    if (!object.is_object()) return fail("/sandbox", "expected an object");
    if (!reject_unknown(object, "/sandbox",
                        {"fill", "latency_seconds", "seed", "auto_close_seconds",
                         "headless_auto_close_seconds", "reward_after_seconds"}))
      return false;
    if (!optional_number(object, "fill", s.fill) ||
        !optional_number(object, "latency_seconds", s.latency_seconds))
      return false;
    if (auto it = object.find("seed"); it != object.end()) {
      // Takes integers without a sign: -1 is refused, and so is 7.0, which the JSON library stores
      // as a floating-point number.
      if (!it->is_number_unsigned()) return fail("/sandbox/seed", "expected a non-negative integer");
      s.seed = it->get<std::uint64_t>();
    }
    // Here null is allowed and means the same as leaving the setting out, unlike for the other
    // numbers. The value is read into a local first because number needs a plain double to write
    // to.
    if (auto it = object.find("auto_close_seconds"); it != object.end() && !it->is_null()) {
      double seconds = 0.0;
      if (!number(*it, "/sandbox/auto_close_seconds", seconds)) return false;
      s.auto_close_seconds = seconds;
    }
    if (!optional_number(object, "headless_auto_close_seconds", s.headless_auto_close_seconds) ||
        !optional_number(object, "reward_after_seconds", s.reward_after_seconds))
      return false;
    // Runs last so that it sees the given values together with the remaining defaults. An empty
    // text means no problem; otherwise the error points at the section as a whole.
    if (auto problem = validate(s); !problem.empty()) return fail("/sandbox", problem);
    return true;
  }

  bool config(const json& root, AdConfig& c) {
    if (!root.is_object()) return fail("", "expected an object");
    // Comes before the required settings are looked up, so a misspelt "baner_id" is reported as
    // unknown and not as a missing "banner_id".
    if (!reject_unknown(root, "",
                        {"app_id", "interstitial_ids", "banner_id", "rewarded_video_id",
                         "test_interstitial_id", "test_banner_id", "sandbox"}))
      return false;
    if (!unit_id(member(root, "", "app_id"), "/app_id", c.app_id)) return false;
    const json* ids = member(root, "", "interstitial_ids");
    if (!ids) return false;
    // The exact size is checked first, so the loop below can index 0 to 2 without a further test.
    // An empty second entry is reported at "/interstitial_ids/1".
    if (!ids->is_array() || ids->size() != 3)
      return fail("/interstitial_ids", "expected an array of 3 unit ids");
    for (std::size_t i = 0; i < 3; ++i)
      if (!unit_id(&(*ids)[i], "/interstitial_ids/" + std::to_string(i), c.interstitial_ids[i])) return false;
    if (!unit_id(member(root, "", "banner_id"), "/banner_id", c.banner_id) ||
        !unit_id(member(root, "", "rewarded_video_id"), "/rewarded_video_id", c.rewarded_video_id) ||
        !optional_unit(root, "test_interstitial_id", c.test_interstitial_id) ||
        !optional_unit(root, "test_banner_id", c.test_banner_id))
      return false;
    // The section is optional as a whole; without it the sandbox settings stay at their defaults.
    if (auto it = root.find("sandbox"); it != root.end()) return sandbox(*it, c.sandbox);
    return true;
  }
};

}  // namespace

AdConfigResult parse_ad_config(const std::string& text, const std::string& source) {
  json root;
  // The JSON library reports a parse error by exception; it stops here.
  try {
    root = json::parse(text);
  } catch (const json::parse_error& e) {
    // Built without fail, so the pointer stays empty: there is no document yet in which to name a
    // value.
    return engine::Error{source, "", "not valid JSON at byte " + std::to_string(e.byte)};
  }
  Reader reader{source, std::nullopt};
  AdConfig config;
  // Dereferencing is valid because each path on which config returns false has called fail. A new
  // check must do the same. The partly filled config is dropped.
  if (!reader.config(root, config)) return *reader.error;
  return config;
}

AdConfigResult load_ad_config(const std::filesystem::path& file) {
  // Binary mode keeps the bytes as they are on disk, so the byte position in a parse error matches
  // the file.
  std::ifstream in(file, std::ios::binary);
  // An empty file passes this test and comes back as a JSON error from the parser.
  if (!in) return engine::Error{file.string(), "", "cannot be read"};
  std::ostringstream text;
  text << in.rdbuf();
  return parse_ad_config(text.str(), file.string());
}

}  // namespace pkg
