/*
 * Pins down how a finished run turns into a star rating and a saved record. The first tests call
 * the pure helpers directly: share of the limit to stars, key names, clock text and the parser for
 * the threshold file. The fixture tests then go through best::keep_run and best::read against a
 * real settings store in a scratch directory, which the world reaches as a service. World and
 * store can be dropped and opened again on the same file, which is how a restart is played.
 */
#include "game/gameplay/best_times.h"

#include <gtest/gtest.h>

#include <fstream>
#include <memory>

#include "engine/scene/world.h"
#include "engine/store/settings_store.h"
#include "game/core/saved.h"
#include "tests/support/scratch_dir.h"

namespace {

using namespace game;

// Both thresholds are inclusive shares of the limit: 18 of 60 s is 0.3 and earns two stars, while
// 17.9 s earns one. One star is the floor, so a negative rest or a zero limit still rates a
// finished run.
TEST(BestTimes, StarsGoByTheShareOfTheLimitLeft) {
  const best::StarRules rules{0.3, 0.6};
  struct Case {
    double left, limit;
    int stars;
  } cases[] = {
      {0.0, 60.0, 1},   // finished on the last tick
      {17.9, 60.0, 1},  // just short of 30 %
      {18.0, 60.0, 2},  // exactly 30 %
      {35.9, 60.0, 2},  //
      {36.0, 60.0, 3},  // exactly 60 %
      {60.0, 60.0, 3},  // no time used
      {-2.0, 60.0, 1},  // a countdown read after it went below zero
      {10.0, 0.0, 1},   // no limit to measure by
  };
  for (const Case& c : cases)
    EXPECT_EQ(best::stars_for(c.left, c.limit, rules), c.stars) << c.left << " of " << c.limit;
}

TEST(BestTimes, KeysNameTheLevelAndTheCartAndTimesReadInTenths) {
  EXPECT_EQ(best::time_key(3, 2), "BestTime_L3_V2");
  EXPECT_EQ(best::stars_key(15, 4), "BestStars_L15_V4");
  // Level 15 with cart 4 is the highest pair that keeps records; one level more, or cart 0, is
  // outside.
  EXPECT_TRUE(best::keeps_records(15, 4));
  EXPECT_FALSE(best::keeps_records(16, 1));
  EXPECT_FALSE(best::keeps_records(1, 0));
  // 41240 ms is 41.24 s and reads 41.2; 59960 ms is 59.96 s, whose tenths round up to 60.0 and
  // must become a full minute, not 00:60.0.
  EXPECT_EQ(best::clock_text(41240), "00:41.2");
  EXPECT_EQ(best::clock_text(59960), "01:00.0") << "rounding carries into the minute";
  EXPECT_EQ(best::stars_text(2), "\u2605\u2605\u2606");
}

TEST(BestTimes, ThresholdFilesAreCheckedAndABadOneNamesThePlace) {
  // The "comment" key is accepted, while the unknown key "four" below is an error.
  auto rules = best::parse_star_rules(R"({"comment": "x", "two_stars_left": 0.25, "three_stars_left": 0.5})",
                                      "t.json");
  ASSERT_TRUE(rules) << rules.error().text();
  EXPECT_DOUBLE_EQ(rules->two_stars_left, 0.25);
  struct Case {
    const char* text;
    const char* error;
  } bad[] = {
      {"{", "t.json: not valid JSON"},
      {R"({"two_stars_left": 0.3})", "t.json: /: missing \"three_stars_left\""},
      {R"({"two_stars_left": 0.3, "three_stars_left": 1.5})", "t.json: /three_stars_left: expected a share"},
      {R"({"two_stars_left": 0.6, "three_stars_left": 0.5})",
       "t.json: /three_stars_left: below two_stars_left"},
      {R"({"two_stars_left": 0.3, "three_stars_left": 0.5, "four": 1})", "t.json: /four: unknown key"},
  };
  for (const Case& c : bad) {
    auto r = best::parse_star_rules(c.text, "t.json");
    ASSERT_FALSE(r) << c.text;
    // rfind with position 0 can match only at the start, so this is a prefix test: the message may
    // go on after the expected text.
    EXPECT_EQ(r.error().text().rfind(c.error, 0), 0u) << r.error().text();
  }
  auto shipped = best::load_star_rules(std::string(MALLCART_SOURCE_DIR) + "/assets/config/best_times.json");
  EXPECT_TRUE(shipped) << shipped.error().text();
}

// A store of the test's own, with thresholds of 30 % and 60 % left, in a World like the game's.
class BestTimeRecords : public ::testing::Test {
 protected:
  // The threshold file lies under the asset root that open() gives the world, so the star counts
  // expected below do not move when the shipped file is tuned.
  void SetUp() override {
    ASSERT_FALSE(dir_.path().empty());
    std::filesystem::create_directories(dir_ / "assets" / "config");
    std::ofstream(dir_ / "assets" / "config" / "best_times.json")
        << R"({"two_stars_left": 0.3, "three_stars_left": 0.6})";
    open();
  }
  // Also called in the middle of a test to play a restart. The world holds a plain pointer to the
  // store, so tests reset the world first and the store second before calling this again.
  void open() {
    store_ = std::make_unique<engine::SettingsStore>();
    ASSERT_TRUE(store_->open(dir_ / "settings.db"));
    engine::WorldSettings settings;
    settings.asset_root = (dir_ / "assets").string();
    world_ = std::make_unique<engine::World>(settings);
    world_->set_service(store_.get());
  }
  std::int32_t key(const std::string& name) { return saved::get(*world_, name); }

  // Members are destroyed in reverse order: the world goes before the store it points to, and the
  // directory goes last.
  testsupport::ScratchDir dir_{"best-times"};
  std::unique_ptr<engine::SettingsStore> store_;
  std::unique_ptr<engine::World> world_;
};

TEST_F(BestTimeRecords, AFasterRunReplacesTheRecordAndASlowerOrEqualOneNever) {
  struct Case {
    const char* what;
    std::int32_t saved_ms;  // 0: no record yet
    int saved_stars;
    int cart;
    double used;  // of a 60 s limit
    bool new_best;
    std::int32_t best_ms;
    int best_stars;
  } cases[] = {
      {"first time", 0, 0, 1, 30.0, true, 30000, 2},
      {"better", 30000, 2, 1, 20.0, true, 20000, 3},
      {"better by a millisecond", 30000, 2, 1, 29.999, true, 29999, 2},
      {"worse", 20000, 3, 1, 45.0, false, 20000, 3},
      {"equal", 20000, 3, 1, 20.0, false, 20000, 3},
      {"another cart keeps its own", 0, 0, 2, 50.0, true, 50000, 1},
      {"stars a failed write lost catch up", 20000, 0, 1, 45.0, false, 20000, 3},
      {"a damaged time reads as none", -5, 3, 1, 40.0, true, 40000, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The cases share one store, so both carts' keys are cleared to keep one case's record out of
    // the next.
    for (int cart : {1, 2}) {
      saved::set(*world_, best::time_key(4, cart), 0);
      saved::set(*world_, best::stars_key(4, cart), 0);
    }
    saved::set(*world_, best::time_key(4, 1), c.saved_ms);
    saved::set(*world_, best::stars_key(4, 1), c.saved_stars);
    const best::Outcome o = best::keep_run(*world_, 4, c.cart, c.used, 60.0);
    EXPECT_EQ(o.new_best, c.new_best);
    EXPECT_EQ(o.best.ms, c.best_ms);
    EXPECT_EQ(o.best.stars, c.best_stars);
    EXPECT_EQ(key(best::time_key(4, c.cart)), c.best_ms);
    EXPECT_EQ(key(best::stars_key(4, c.cart)), c.best_stars);
    if (c.cart != 1) {
      EXPECT_EQ(key(best::time_key(4, 1)), c.saved_ms) << "cart 1's record is left alone";
    }
  }
}

TEST_F(BestTimeRecords, ARecordSurvivesARestartAndFailedWritesLoseNothingSaved) {
  best::keep_run(*world_, 2, 3, 40.0, 60.0);
  world_.reset();
  store_.reset();
  open();
  EXPECT_EQ(best::read(*world_, 2, 3).ms, 40000);
  EXPECT_EQ(best::read(*world_, 2, 3).stars, 2);

  // Writes from here on fail (the store is closed under the game): the run still shows as a new best...
  store_->close();
  // 10 s beats the saved 40 s, so the outcome reports a new best although the store can no longer
  // take it.
  const best::Outcome o = best::keep_run(*world_, 2, 3, 10.0, 60.0);
  EXPECT_TRUE(o.new_best);
  EXPECT_EQ(o.previous.ms, 40000);
  // ...and what was saved before is what the next start finds.
  world_.reset();
  store_.reset();
  open();
  EXPECT_EQ(best::read(*world_, 2, 3).ms, 40000);
  EXPECT_EQ(best::read(*world_, 2, 3).stars, 2);
}

TEST_F(BestTimeRecords, LevelsAndCartsOutsideTheGameKeepNothing) {
  const best::Outcome o = best::keep_run(*world_, 16, 1, 10.0, 60.0);
  EXPECT_FALSE(o.new_best);
  EXPECT_FALSE(o.best.exists());
  // An empty store shows that no key was written at all, not even one holding zero.
  EXPECT_TRUE(store_->all().empty());
}

}  // namespace
