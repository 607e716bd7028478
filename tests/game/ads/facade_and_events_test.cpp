/*
 * Follows analytics events and advert calls from their callers down to the sandbox network and
 * analytics client of an AdsWorld. Tov_GameManager is one shared object that is never handed a
 * World here: it reaches the one whose services were installed, and its calls must fall away once
 * that World is destroyed. The last test starts one step earlier, at DemoCalls components loaded
 * from scene files and invoked by method name.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>

#include "ads_world.h"
#include "game/ads/demo_calls.h"
#include "game/ads/progression_events.h"
#include "game/ads/tov_game_manager.h"
#include "tests/support/scratch_dir.h"

namespace {

using game::Tov_GameManager;
using pkg::ProgressionStatus;
using test::AdsWorld;

// Each row is checked twice: first the event its helper builds, then the event the client
// receives. On the facade route only the name is passed on, so the Start status there comes from
// the facade method and not from the helper's event.
TEST(ProgressionEvents, EveryEventGoesOutWithItsExactNameAndStatus) {
  namespace pe = game::progression;
  enum class Route { Facade, Direct };
  struct Row {
    // Holds plain functions such as splash as well as lambdas that fix a level number, so one loop
    // can build them all.
    std::function<pkg::ProgressionEvent()> event;
    Route route;  // template callers use the facade, main-flow callers send directly
    const char* name;
    ProgressionStatus status;
  };
  const Row rows[] = {
      {pe::splash, Route::Facade, "Splash", ProgressionStatus::Start},
      {pe::main_menu, Route::Facade, "Main Menu", ProgressionStatus::Start},
      {pe::level_selection, Route::Facade, "Level Selection", ProgressionStatus::Start},
      {[] { return pe::level_start(0); }, Route::Facade, "Level 0 Start", ProgressionStatus::Start},
      {[] { return pe::level_start(10); }, Route::Facade, "Level 10 Start", ProgressionStatus::Start},
      {[] { return pe::level_won(3); }, Route::Facade, "Level 3 Won", ProgressionStatus::Start},
      {[] { return pe::level_lost(11); }, Route::Facade, "Level 11 lost", ProgressionStatus::Start},
      {pe::on_play, Route::Direct, "On Play", ProgressionStatus::Start},
      {[] { return pe::on_level_complete(3); }, Route::Direct, "On Level3Complete",
       ProgressionStatus::Complete},
      {[] { return pe::on_level_complete(15); }, Route::Direct, "On Level15Complete",
       ProgressionStatus::Complete},
      {[] { return pe::on_level_fail(3); }, Route::Direct, "On Level3Fail", ProgressionStatus::Fail},
  };
  AdsWorld w;
  for (const Row& row : rows) {
    pkg::ProgressionEvent event = row.event();
    EXPECT_EQ(event, (pkg::ProgressionEvent{row.status, row.name}));
    if (row.route == Route::Facade)
      Tov_GameManager::Instance().GameAnalyticeEventStart(event.name);
    else
      pe::send(*w.world, event);
    ASSERT_FALSE(w.analytics.events().empty());
    EXPECT_EQ(w.analytics.events().back(), (pkg::ProgressionEvent{row.status, row.name}));
  }
  // Looking at the last event alone would miss one sent twice; eleven rows must leave exactly
  // eleven events.
  EXPECT_EQ(w.analytics.events().size(), std::size(rows));
}

TEST(TovGameManager, SingleInstanceSendsEndEventsAsCompleteAndDropsEventsOnceItsWorldIsGone) {
  EXPECT_EQ(&Tov_GameManager::Instance(), &Tov_GameManager::Instance());
  {
    // The inner block ends this World before the calls below it, while the facade lives on.
    AdsWorld w;
    Tov_GameManager::Instance().GameAnalyticeEventEnd("Level 2 Won");
    EXPECT_EQ(w.analytics.events().back(),
              (pkg::ProgressionEvent{ProgressionStatus::Complete, "Level 2 Won"}));
  }
  Tov_GameManager::Instance().GameAnalyticeEventStart("after");  // must not reach the destroyed World
  // No expectation follows these calls: the test passes by getting through them without a crash.
  Tov_GameManager::Instance().showInterstitial(2);
  Tov_GameManager::Instance().HideBanner();
}

TEST(TovGameManager, PlacementNumbersDoNotChangeWhichInterstitialShows) {
  for (int placement : {2, 3, 4}) {
    // A new World for each placement keeps the advert shown in one pass from influencing which
    // unit the next pass gets.
    AdsWorld w;
    w.add_manager();
    // 96 frames, which leaves ample time for a request and its 0.5 s latency before the advert is
    // wanted.
    w.run(6.0);
    Tov_GameManager::Instance().showInterstitial(placement);
    ASSERT_TRUE(w.network.shown_advert()) << placement;
    EXPECT_EQ(w.network.shown_advert()->unit_id, "unit-1") << placement;
  }
}

TEST(TovGameManager, HideBannerWithoutABannerDoesNothingAndShowBannerMakesANewOne) {
  AdsWorld w;
  auto& manager = w.add_manager();
  w.run(test::kFrame);
  auto& facade = Tov_GameManager::Instance();
  facade.HideBanner();
  EXPECT_EQ(w.count("destroy", "banner"), 0);
  facade.showBanner(1);
  ASSERT_NE(manager.banner(), nullptr);
  // Hiding gives the banner up instead of keeping it for later, so the next showBanner has to
  // create another and the network counts two creations.
  facade.HideBanner();
  EXPECT_EQ(manager.banner(), nullptr);
  facade.showBanner(1);
  EXPECT_NE(manager.banner(), nullptr);
  EXPECT_EQ(w.count("create", "banner"), 2);
  // Neither of these calls may open a link on the device.
  facade.showMoreFunURL();
  facade.showRateUsURL();
  EXPECT_TRUE(w.device.links_opened().empty());
}

class DemoCallsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    root_ = testsupport::make_scratch_dir("demo-calls");
    ASSERT_FALSE(root_.empty());
    // The name is spliced between two raw strings, so Zero.json holds an object called DemoZero
    // and One.json one called DemoOne, each with a DemoCalls component.
    for (const char* name : {"Zero", "One"})
      std::ofstream(root_ / (std::string(name) + ".json"))
          << R"({"objects": [{"name": "Demo)" << name << R"(", "components": [{"type": "DemoCalls"}]}]})";
  }
  void TearDown() override {
    std::error_code ec;
    // The error_code overload reports a failed removal without throwing, so cleaning up cannot
    // fail the test.
    std::filesystem::remove_all(root_, ec);
  }
  std::filesystem::path root_;
};

TEST_F(DemoCallsTest, ButtonsReachTheAdManagerAndStepBetweenTheFirstTwoScenes) {
  engine::WorldSettings settings;
  settings.asset_root = root_.string();
  AdsWorld w({}, settings);
  // The third entry reuses Zero.json. Starting at index 2 shows that LoadNextScene goes to scene 1
  // rather than adding one to the current index.
  w.world->set_scene_list({{{"Zero", "Zero.json"}, {"One", "One.json"}, {"Other", "Zero.json"}}});
  w.world->load_scene(2);
  w.add_manager();
  w.run(6.0);
  ASSERT_EQ(w.world->scene_index(), 2);

  auto* demo = w.world->find("DemoZero")->find_component<game::DemoCalls>();
  ASSERT_NE(demo, nullptr);
  ASSERT_TRUE(demo->invoke("ShowBanner"));
  w.run(1.0);
  EXPECT_EQ(w.network.visible_banners().size(), 1u);
  demo->invoke("HideBanner");
  EXPECT_TRUE(w.network.visible_banners().empty());
  demo->invoke("ShowInterstitial");
  EXPECT_TRUE(w.network.shown_advert());

  demo->invoke("LoadNextScene");
  w.run(test::kFrame);
  EXPECT_EQ(w.world->scene_index(), 1);
  // Looked up afresh because `demo` belongs to the scene that was just left.
  w.world->find("DemoOne")->find_component<game::DemoCalls>()->invoke("LoadPrevScene");
  w.run(test::kFrame);
  EXPECT_EQ(w.world->scene_index(), 0);
}

}  // namespace
