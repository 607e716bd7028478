#pragma once
// Best times: the fastest completion of each level with each cart, and the stars it earned, kept in the
// settings store under keys of their own beside the progress keys (nothing of the progress reads them):
//
//   "BestTime_L<level>_V<cart>"   milliseconds of level time the fastest completion used; 0 or missing: none
//   "BestStars_L<level>_V<cart>"  1 to 3, the stars of that completion
//
// <level> is 1..15 and <cart> 1..4, decimal without leading zeros ("BestTime_L3_V2"). Time is the level
// countdown's: what it ran from less what was left, so cut-scenes and dialogs, which halt it, do not count.
// Stars go by the share of the time limit left (thresholds in assets/config/best_times.json):
// one for finishing, two and three from the configured shares up.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

#include "engine/base/error.h"

namespace engine {
class World;
}

namespace game::best {

// Shares of the time limit that must be left, 0..1, two_stars_left <= three_stars_left.
struct StarRules {
  double two_stars_left = 0.30;
  double three_stars_left = 0.55;
};

// The rules, or an error naming the file, the JSON pointer and what is wrong.
using StarRulesResult = engine::Result<StarRules>;

StarRulesResult parse_star_rules(const std::string& text, const std::string& source);
StarRulesResult load_star_rules(const std::filesystem::path& file);
// The rules of the World's assets (config/best_times.json below its asset root), read once per root. A
// missing or broken file logs its error on every call and gives the defaults above, so a finished level
// still gets its stars.
const StarRules& star_rules(engine::World& world);

// 1..3 for a completion that left `seconds_left` of `limit`; 1 when the limit is not positive.
int stars_for(double seconds_left, double limit, const StarRules& rules);

std::string time_key(int level, int cart);
std::string stars_key(int level, int cart);
// Whether (level, cart) names a level and cart of the main flow, the only ones that keep records.
bool keeps_records(int level, int cart);

struct Record {
  std::int32_t ms = 0;  // 0: no record
  int stars = 0;        // 1..3 when there is a record
  bool exists() const { return ms > 0; }
};

// The saved record. A time that is not positive reads as none; stars outside 1..3 (a store edited by
// hand) read clamped into 1..3.
Record read(engine::World& world, int level, int cart);

struct Outcome {
  int level = 0;
  int cart = 0;
  Record run;       // this completion
  Record previous;  // the record before it (may not exist)
  Record best;      // the record after it
  bool new_best = false;
};

// Keeps a completion that used `seconds_used` of a countdown of `limit` seconds. A faster time than the
// record (or a first one) replaces it: the time is written first, then its stars, so a failed second write
// leaves fewer stars than earned on disk, never more; a later completion puts them right, since stars below
// what the saved time earns are raised. A time equal to or slower than the record writes no time.
Outcome keep_run(engine::World& world, int level, int cart, double seconds_used, double limit);

// "mm:ss.t" of a time in milliseconds, to the nearest tenth.
std::string clock_text(std::int32_t ms);
// "★★☆": `stars` filled stars out of three.
std::string stars_text(int stars);

}  // namespace game::best
