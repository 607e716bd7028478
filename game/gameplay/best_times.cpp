/*
 * Loads the star thresholds, rates a finished run and keeps the fastest time per level and cart.
 * keep_run drives it: it fetches the rules, rates the run, reads the old record and then either
 * replaces it or repairs its stars. The rules are cached per asset root for the whole process, so
 * edits to the file during a run are not picked up. Records are not cached and come from the saved
 * keys on each read.
 */
#include "game/gameplay/best_times.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <sstream>

#include "engine/scene/world.h"
#include "game/core/saved.h"
#include "game/core/saved_keys.h"

namespace game::best {

namespace {

using nlohmann::json;

// Follows the list of unlock keys, so adding a cart there also widens the range that keeps
// records.
constexpr int kCartCount = static_cast<int>(std::size(keys::kVehicleUnlockKeys));

engine::Result<double> share_at(const json& doc, const char* key, const std::string& source) {
  auto it = doc.find(key);
  if (it == doc.end()) return engine::Error{source, "/", "missing \"" + std::string(key) + "\""};
  // The type test comes first because get<double>() throws on a value such as a string.
  if (!it->is_number() || it->get<double>() < 0.0 || it->get<double>() > 1.0)
    return engine::Error{source, "/" + std::string(key),
                         "expected a share of the time limit from 0 to 1, got " + it->dump()};
  return it->get<double>();
}

}  // namespace

StarRulesResult parse_star_rules(const std::string& text, const std::string& source) {
  // With exceptions turned off, bad JSON comes back as a discarded value, tested next.
  const json doc = json::parse(text, nullptr, false);
  if (doc.is_discarded()) return engine::Error{source, "", "not valid JSON"};
  if (!doc.is_object()) return engine::Error{source, "/", "expected an object"};
  // Refusing unknown keys makes a misspelt threshold show up under its own name.
  for (const auto& [key, value] : doc.items())
    if (key != "comment" && key != "two_stars_left" && key != "three_stars_left")
      return engine::Error{source, "/" + key, "unknown key"};
  auto two = share_at(doc, "two_stars_left", source);
  if (!two) return two.errors();
  auto three = share_at(doc, "three_stars_left", source);
  if (!three) return three.errors();
  StarRules rules{*two, *three};
  // Equal shares are accepted; two stars are then never given, since stars_for tests for three
  // first.
  if (rules.two_stars_left > rules.three_stars_left)
    return engine::Error{source, "/three_stars_left", "below two_stars_left; three stars would come first"};
  return rules;
}

StarRulesResult load_star_rules(const std::filesystem::path& file) {
  std::ifstream in(file);
  if (!in) return engine::Error{file.string(), "", "cannot open the star thresholds"};
  std::stringstream text;
  text << in.rdbuf();
  // An empty file reaches the parser as empty text and is reported as invalid JSON.
  return parse_star_rules(text.str(), file.string());
}

const StarRules& star_rules(engine::World& world) {
  // Failed loads are stored as well, so a broken file is not read again. Map entries stay in place
  // when others are added, so references handed out earlier remain valid.
  static std::map<std::string, StarRulesResult, std::less<>> by_root;
  static const StarRules defaults;
  const std::string& root = world.settings().asset_root;
  auto it = by_root.find(root);
  if (it == by_root.end())
    it = by_root.emplace(root, load_star_rules(std::filesystem::path(root) / "config" / "best_times.json"))
             .first;
  if (!it->second) {
    world.log(it->second.error().text() + "; stars go by the built-in thresholds");
    return defaults;
  }
  return *it->second;
}

int stars_for(double seconds_left, double limit, const StarRules& rules) {
  // Written as a negation so that a NaN limit also lands here, as does zero before the division.
  if (!(limit > 0.0)) return 1;
  // With the built-in shares and a limit of 120 s, 70 s left is about 0.58 and earns three stars,
  // 40 s is 0.33 and earns two, 30 s is 0.25 and earns one.
  const double share = std::max(seconds_left, 0.0) / limit;
  if (share >= rules.three_stars_left) return 3;
  if (share >= rules.two_stars_left) return 2;
  return 1;
}

std::string time_key(int level, int cart) {
  return "BestTime_L" + std::to_string(level) + "_V" + std::to_string(cart);
}

std::string stars_key(int level, int cart) {
  return "BestStars_L" + std::to_string(level) + "_V" + std::to_string(cart);
}

bool keeps_records(int level, int cart) {
  return level >= 1 && level <= kMainLevelCount && cart >= 1 && cart <= kCartCount;
}

Record read(engine::World& world, int level, int cart) {
  Record r;
  if (!keeps_records(level, cart)) return r;
  r.ms = std::max(saved::get(world, time_key(level, cart)), 0);
  // Stars are read just when a time exists, so stray stars without a time stay 0 in the result.
  if (r.exists()) r.stars = std::clamp(saved::get(world, stars_key(level, cart)), 1, 3);
  return r;
}

Outcome keep_run(engine::World& world, int level, int cart, double seconds_used, double limit) {
  Outcome out;
  out.level = level;
  out.cart = cart;
  if (!keeps_records(level, cart)) return out;
  const StarRules& rules = star_rules(world);
  // At least 1 ms, since 0 means no record; the countdown's float precision is far coarser anyway.
  const double ms = std::clamp(std::round(std::max(seconds_used, 0.0) * 1000.0), 1.0, 2147483647.0);
  // The clamp above keeps the value inside 32 bits, so the cast cannot overflow. For example,
  // 61.2344 s of 120 s is stored as 61234 ms and, with 0.49 left, earns two stars by the built-in
  // shares.
  out.run = {static_cast<std::int32_t>(ms), stars_for(limit - seconds_used, limit, rules)};
  out.previous = read(world, level, cart);
  // A missing record has 0 ms, which no run could beat, so its absence must be tested first.
  out.new_best = !out.previous.exists() || out.run.ms < out.previous.ms;
  if (out.new_best) {
    saved::set(world, time_key(level, cart), out.run.ms);
    saved::set(world, stars_key(level, cart), out.run.stars);
    out.best = out.run;
    return out;
  }
  out.best = out.previous;
  // Stars behind their own time (a stars write that failed, or thresholds made easier) catch up; the
  // record's stars never go down.
  const int earned = stars_for(limit - out.previous.ms / 1000.0, limit, rules);
  // Compares the raw saved value, not out.previous.stars, which read() has raised to at least 1.
  // If the stars were never written, the raw 0 is below an earned 1 and gets repaired; the clamped
  // 1 would hide that.
  if (saved::get(world, stars_key(level, cart)) < earned) {
    saved::set(world, stars_key(level, cart), earned);
    out.best.stars = earned;
  }
  return out;
}

std::string clock_text(std::int32_t ms) {
  // Rounds to tenths before splitting, so the carry reaches the minutes: 59960 ms is 600 tenths
  // and prints "01:00.0", not "00:60.0". The 64-bit type leaves room for adding 50 to the largest
  // time.
  const long long tenths = (std::max<long long>(ms, 0) + 50) / 100;
  char out[32];
  std::snprintf(out, sizeof out, "%02lld:%02lld.%lld", tenths / 600, tenths / 10 % 60, tenths % 10);
  return out;
}

std::string stars_text(int stars) {
  std::string out;
  // Three characters come out for any count: 3 or more fills them all, 0 or less none.
  for (int i = 0; i < 3; ++i) out += i < stars ? "\u2605" : "\u2606";
  return out;
}

}  // namespace game::best
