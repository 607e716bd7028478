/*
 * Fills an AutopilotConfig from a JSON file. load starts from the struct's defaults and passes
 * each value through Reader, which checks its type and lower bound. A missing key keeps its
 * default, while the first bad value ends the chain of checks and comes back as the error. Unknown
 * keys are not looked at.
 */
#include "app/autopilot/autopilot_config.h"

#include <fstream>
#include <nlohmann/json.hpp>

namespace app {

namespace {

using json = nlohmann::json;

// Holds a reference to the document, so it must not outlive it. After a check returns false, error
// says what was wrong and where.
struct Reader {
  const json& doc;
  std::string file;
  engine::Error error;

  bool words(const char* key, std::vector<std::string>& out) {
    if (!doc.contains(key)) return true;
    const json& list = doc[key];
    if (!list.is_array()) return fail(std::string("/") + key, "expected an array of words");
    for (std::size_t i = 0; i < list.size(); ++i) {
      // The index goes into the pointer, so a bad third entry of press is reported as /press/2.
      if (!list[i].is_string()) return fail(std::string("/") + key + "/" + std::to_string(i), "expected a word");
      out.push_back(list[i].get<std::string>());
    }
    return true;
  }
  bool text(const json& obj, const std::string& at, const char* key, std::string& out) {
    if (!obj.contains(key)) return true;
    if (!obj[key].is_string()) return fail(at + "/" + key, "expected a string");
    out = obj[key].get<std::string>();
    return true;
  }
  // The bound lo is itself allowed. For a whole-number target the cast drops the fraction, so 4.9
  // vehicles become 4.
  template <class T>
  bool number(const json& obj, const std::string& at, const char* key, T& out, double lo) {
    if (!obj.contains(key)) return true;
    if (!obj[key].is_number() || obj[key].get<double>() < lo)
      return fail(at + "/" + key, "expected a number of at least " + std::to_string(lo));
    out = static_cast<T>(obj[key].get<double>());
    return true;
  }
  // Needed before a section is read: contains is false on a value that is not an object, so
  // "driving": 5 would otherwise pass unnoticed and leave the defaults in place.
  bool section(const char* key) {
    if (doc.contains(key) && !doc[key].is_object()) return fail(std::string("/") + key, "expected an object");
    return true;
  }
  // Returns false so that a check can note the error and stop in one statement.
  bool fail(const std::string& pointer, const std::string& what) {
    error = engine::Error{file, pointer, what};
    return false;
  }
};

}  // namespace

engine::Result<AutopilotConfig> AutopilotConfig::load(const std::string& path) {
  std::ifstream in(path);
  if (!in) return engine::Error{path, "", "cannot open the autopilot settings"};
  // With exceptions turned off, bad JSON gives a discarded value, which the next line turns into
  // an error.
  json doc = json::parse(in, nullptr, false);
  if (doc.is_discarded() || !doc.is_object()) return engine::Error{path, "/", "expected a JSON object"};
  AutopilotConfig c;
  Reader r{doc, path, {}};
  const json empty = json::object();
  // The contains test also keeps doc[key] from adding a null entry, since doc is not const here. A
  // missing section reads as an empty object, so its keys keep their defaults.
  auto sub = [&](const char* key) -> const json& { return doc.contains(key) ? doc[key] : empty; };
  bool ok = r.words("press", c.press) && r.words("avoid", c.avoid) &&
            r.number(doc, "", "press_cooldown_seconds", c.press_cooldown_seconds, 0.0) &&
            r.section("level_button") && r.section("vehicle_screen") && r.section("driving") &&
            r.text(doc, "", "parking_button", c.parking_button) &&
            r.text(doc, "", "home_operation", c.home_operation) &&
            r.number(doc, "", "template_levels", c.template_levels, 1);
  if (ok) {
    const json& lb = sub("level_button");
    ok = r.text(lb, "/level_button", "operation", c.level_select_operation) &&
         r.text(lb, "/level_button", "scroll", c.level_scroll_operation) &&
         r.text(lb, "/level_button", "scroll_back", c.level_scroll_back_operation);
  }
  if (ok) {
    const json& vs = sub("vehicle_screen");
    ok = r.text(vs, "/vehicle_screen", "select", c.vehicle_select_operation) &&
         r.text(vs, "/vehicle_screen", "next", c.vehicle_next_operation) &&
         r.text(vs, "/vehicle_screen", "unlock_key_prefix", c.vehicle_unlock_key_prefix) &&
         r.number(vs, "/vehicle_screen", "vehicles", c.vehicles, 1);
  }
  if (ok) {
    const json& d = sub("driving");
    DrivingTune& t = c.driving;
    const std::string at = "/driving";
    // The floors keep speeds, distances and the braking rate above zero; a cruise_speed of 0 is
    // refused at /driving/cruise_speed.
    ok = r.number(d, at, "cruise_speed", t.cruise_speed, 0.1) &&
         r.number(d, at, "corner_speed", t.corner_speed, 0.1) &&
         r.number(d, at, "approach_speed", t.approach_speed, 0.1) &&
         r.number(d, at, "lookahead_min", t.lookahead_min, 0.1) &&
         r.number(d, at, "lookahead_per_speed", t.lookahead_per_speed, 0.0) &&
         r.number(d, at, "lookahead_max", t.lookahead_max, 0.1) &&
         r.number(d, at, "brake_deceleration", t.brake_deceleration, 0.1) &&
         r.number(d, at, "replan_seconds", t.replan_seconds, 0.02) &&
         r.number(d, at, "off_path_replan", t.off_path_replan, 0.1) &&
         r.number(d, at, "stuck_seconds", t.stuck_seconds, 0.1) &&
         r.number(d, at, "reverse_seconds", t.reverse_seconds, 0.0) &&
         r.number(d, at, "crowd_speed", t.crowd_speed, 0.1) &&
         r.number(d, at, "crowd_patience_seconds", t.crowd_patience_seconds, 0.0);
  }
  // The settings read before the bad value are dropped with c, so a caller does not get a
  // half-read config.
  if (!ok) return r.error;
  return c;
}

}  // namespace app
