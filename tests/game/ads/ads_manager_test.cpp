/*
 * Checks when the adverts manager asks a simulated network for adverts and what it shows. Time
 * moves only through run, in frames of 1/16 s, so request times are exact and can be compared with
 * plain equality. The manager requests its three interstitial slots one after another; showing one
 * schedules a fresh request, and showing with none ready starts the staged loading again. Banners,
 * test units, ids from the scene and a second manager in a later scene have tests of their own.
 */
#include <gtest/gtest.h>

#include "ads_world.h"
#include "engine/scene/scene_file.h"

namespace {

using test::AdsWorld;
using test::AdsWorldSettings;

// The manager's first frame is the first tick, at real and game time 1/16 s.
constexpr double kFirstFrame = test::kFrame;

TEST(AdsManager, MemoryGateNeedsMoreThan1024MegabytesForStagedRequests) {
  struct Case {
    int memory_mb;
    std::vector<double> requests;
    int initialisations;
  };
  // The limit itself is not enough: 1024 MB gets no request and no initialisation, one megabyte
  // more gets both. The slots then follow 2.5, 3.5 and 4.5 s after the first frame.
  const Case cases[] = {
      {1024, {}, 0},
      {1025, {kFirstFrame + 2.5, kFirstFrame + 3.5, kFirstFrame + 4.5}, 1},
  };
  for (const Case& c : cases) {
    AdsWorld w({.memory_mb = c.memory_mb});
    auto& manager = w.add_manager();
    w.run(8.0);
    EXPECT_EQ(manager.can_call_ads(), c.memory_mb > 1024);
    EXPECT_EQ(w.requests(), c.requests) << c.memory_mb;
    if (!c.requests.empty()) {
      EXPECT_EQ(w.requests("unit-1"), std::vector<double>{c.requests[0]});
      EXPECT_EQ(w.requests("unit-3"), std::vector<double>{c.requests[2]});
    }
    int initialisations = 0;
    // Entries of the report without a "call" count as an empty name, so they add nothing instead
    // of throwing.
    for (const auto& line : w.network.report()) initialisations += line.value("call", "") == "initialize";
    EXPECT_EQ(initialisations, c.initialisations) << c.memory_mb;
    manager.ShowInterstitial();
    w.run(1.0);
    EXPECT_EQ(w.network.shown_advert().has_value(), c.memory_mb > 1024) << c.memory_mb;
  }
}

// The waits count game time, while the recorded request times are real. With 5 s at time scale
// zero, the first request moves from 2.5625 to 7.5625 s.
TEST(AdsManager, StagedLoadingStandsStillWhileTheTimeScaleIsZero) {
  AdsWorld w;
  w.add_manager();
  w.run(2.0);
  w.world->set_time_scale(0.0);
  w.run(5.0);
  EXPECT_TRUE(w.requests().empty());
  w.world->set_time_scale(1.0);
  w.run(3.0);
  // 2.5 s of game time after the first frame: 0.5625 s after the clock ran again at 7 s.
  EXPECT_EQ(w.requests(), (std::vector<double>{7.5625, 8.5625, 9.5625}));
}

TEST(AdsManager, ShowsTheFirstReadySlotAndReRequestsItAfterThreeRealSecondsAtTimeScaleZero) {
  AdsWorld w;
  auto& manager = w.add_manager();
  w.run(6.0);
  for (int slot = 1; slot <= 3; ++slot) ASSERT_TRUE(manager.interstitial_available(slot)) << slot;
  // Kept to check at the end that showing slot 1 left the object of slot 2 in place.
  const pkg::InterstitialAd* slot2 = manager.interstitial_ad(2);

  w.world->set_time_scale(0.0);  // a result dialog holds the game
  // Unlike the staged loading, the new request after a show counts real time. It has to, since the
  // game may stand still behind a dialog for as long as the advert is up.
  const double shown_at = w.now();
  manager.ShowInterstitial();
  ASSERT_TRUE(w.network.shown_advert());
  EXPECT_EQ(w.network.shown_advert()->unit_id, "unit-1");

  // Within 3 s the flag is still set: slot 1 again, nothing to show, a second re-request scheduled.
  w.run(1.0);
  manager.ShowInterstitial();
  // This stops at 2.9375 s after the first show, one frame short of the 3 s, so the next single
  // frame must bring the request.
  w.run(1.9375);
  EXPECT_EQ(w.requests("unit-1").size(), 1u);
  EXPECT_TRUE(manager.interstitial_available(1));
  w.run(test::kFrame);
  EXPECT_EQ(w.requests("unit-1"), (std::vector<double>{kFirstFrame + 2.5, shown_at + 3.0}));
  EXPECT_FALSE(manager.interstitial_available(1)) << "the new object starts loading";
  w.run(1.0);
  // The second show came 1 s after the first and has its own wait of 3 s, hence a further request
  // at 4 s. The other slots are not asked again.
  EXPECT_EQ(w.requests("unit-1").back(), shown_at + 4.0);
  EXPECT_EQ(w.requests("unit-2").size(), 1u);
  EXPECT_EQ(w.requests("unit-3").size(), 1u);
  EXPECT_EQ(manager.interstitial_ad(2), slot2);
}

TEST(AdsManager, FailedSlotStaysFailedWhileTheNextReadySlotIsShown) {
  AdsWorld w({.interstitial_ids = {"", "unit-2", "unit-3"}});  // the network refuses an empty unit id
  auto& manager = w.add_manager();
  w.run(6.0);
  // A failed slot still has its object, so the state and not a null pointer tells that it failed.
  // The show passes over it and takes slot 2.
  ASSERT_NE(manager.interstitial_ad(1), nullptr);
  EXPECT_EQ(manager.interstitial_ad(1)->state(), pkg::AdObject::State::Failed);
  EXPECT_FALSE(manager.interstitial_available(1));

  manager.ShowInterstitial();
  ASSERT_TRUE(w.network.shown_advert());
  EXPECT_EQ(w.network.shown_advert()->unit_id, "unit-2");
  w.run(4.0);
  EXPECT_EQ(w.requests("unit-2").size(), 2u);
  EXPECT_EQ(w.requests("").size(), 1u) << "no retry for the failed slot alone";
  EXPECT_FALSE(manager.interstitial_available(1));
}

TEST(AdsManager, WithNothingReadyShowIsSilentAndRestartsStagedLoadingWithoutEverStalling) {
  // With a fill of 0 the network answers no request with an advert, so no slot becomes ready.
  AdsWorld w({.fill = 0.0});
  auto& manager = w.add_manager();
  w.run(6.0);
  ASSERT_EQ(w.requests().size(), 3u);
  const double asked_at = w.now();
  manager.ShowInterstitial();
  w.run(4.0);
  auto requests = w.requests();
  // This has to stop the test on failure, because the iterator range below starts at the fourth
  // element.
  ASSERT_EQ(requests.size(), 6u);
  // The repeated round starts 1.5 s after the show, not 2.5 s as at the start, and then keeps the
  // same 1 s steps. Asked at 6 s, the requests come at 7.5, 8.5 and 9.5 s.
  EXPECT_EQ(std::vector<double>(requests.begin() + 3, requests.end()),
            (std::vector<double>{asked_at + 1.5, asked_at + 2.5, asked_at + 3.5}));

  // A minute of asking at every scene change: frames keep coming and no advert ever shows.
  const auto frame_before = w.world->clock().frame;
  for (int i = 0; i < 60; ++i) {
    manager.ShowInterstitial();
    manager.ShowBanner();
    w.run(1.0);
    EXPECT_FALSE(w.network.shown_advert());
    EXPECT_TRUE(w.network.visible_banners().empty());
  }
  // 60 rounds of 1 s at 16 frames each: a show that blocked or skipped frames would change the
  // count.
  EXPECT_EQ(w.world->clock().frame - frame_before, 60u * 16u);
}

TEST(AdsManager, DestroyedSlotKeepsItsFlagAndIsReRequestedAfterAShowFindsNoObject) {
  AdsWorld w;
  auto& manager = w.add_manager();
  w.run(6.0);
  manager.DestroyInterstitialAd();
  // Destroying twice is allowed, and the second call finds nothing to do.
  manager.DestroyInterstitialAd();
  EXPECT_EQ(manager.interstitial_ad(1), nullptr);
  // The ready flag outlives the object. The show therefore picks slot 1, finds no object and
  // displays nothing, although slots 2 and 3 are ready, but it still schedules the request that
  // fills the slot again after 3 s.
  EXPECT_TRUE(manager.interstitial_available(1));
  manager.ShowInterstitial();
  EXPECT_FALSE(w.network.shown_advert());
  w.run(3.0);
  EXPECT_EQ(w.requests("unit-1").size(), 2u);
  EXPECT_NE(manager.interstitial_ad(1), nullptr);
}

TEST(AdsManager, SlotEventsWriteTheirLogLines) {
  struct Case {
    const char* show;
    const char* opened;
    const char* closed;
  };
  // Slot 1 writes its lines without a number and slot 3 with one, but leaving the application logs
  // the same line for both.
  for (Case c :
       {Case{"ShowInterstitial", "HandleAdOpened event received", "HandleAdClosed event received"},
        Case{"ShowInterstitialAd3", "HandleAdOpened 3 event received", "HandleAdClosed 3 event received"}}) {
    AdsWorld w;
    auto& manager = w.add_manager();
    w.run(6.0);
    ASSERT_TRUE(manager.invoke(c.show));
    w.run(test::kFrame);
    w.network.leave_application();
    w.network.close_shown_advert();
    w.run(test::kFrame);
    EXPECT_TRUE(w.logged(c.opened)) << c.show;
    EXPECT_TRUE(w.logged(c.closed)) << c.show;
    EXPECT_TRUE(w.logged("HandleAdLeavingApplication event received")) << c.show;
  }
}

TEST(AdsManager, BannerRequestReplacesAndDestroysThePreviousBannerOnEveryDevice) {
  // 1024 MB is too little for interstitials, but the memory limit does not apply to banners.
  for (int memory : {1024, 2048}) {
    AdsWorld w({.memory_mb = memory});
    auto& manager = w.add_manager();
    w.run(test::kFrame);
    manager.ShowBanner();
    // The id is kept and not the pointer, because the next ShowBanner destroys this object.
    const std::uint64_t first = manager.banner()->id();
    manager.ShowBanner();
    EXPECT_NE(manager.banner()->id(), first);
    EXPECT_EQ(w.count("create", "banner"), 2);
    EXPECT_EQ(w.count("destroy", "banner"), 1);
    w.run(1.0);
    auto visible = w.network.visible_banners();
    ASSERT_EQ(visible.size(), 1u) << memory;
    EXPECT_EQ(visible[0].unit_id, "banner-unit");
    EXPECT_EQ(visible[0].position, pkg::BannerPosition::Top);

    manager.DestroyBannerAd();
    // The second call must not reach the network, so the count below stays at 2: one banner
    // replaced and one destroyed here.
    manager.DestroyBannerAd();
    EXPECT_EQ(manager.banner(), nullptr);
    EXPECT_TRUE(w.network.visible_banners().empty());
    EXPECT_EQ(w.count("destroy", "banner"), 2);
  }
}

TEST(AdsManager, TestModeUsesTheNetworksTestUnitsButKeepsTheRewardedUnit) {
  AdsWorld w;
  auto& manager = w.add_manager();
  // No frame has run yet, so the flag is set in time for the first requests. All three slots then
  // use the same test unit.
  manager.TestMode = true;
  w.run(6.0);
  EXPECT_EQ(w.requests(pkg::kSandboxTestInterstitialUnit).size(), 3u);
  manager.ShowBanner();
  EXPECT_EQ(manager.banner()->unit_id(), pkg::kSandboxTestBannerUnit);
  EXPECT_EQ(manager.RewardedVideoId, "rewarded-unit");
}

TEST(AdsManager, SceneFieldsWinOverTheConfiguredIds) {
  AdsWorld w;
  auto& object = w.world->create_object("AdsManager");
  // The object stays inactive while the field is set, so the manager first sees it already filled,
  // as it would from a scene file. On activation the configured ids go only where the scene left a
  // gap.
  object.set_active(false);
  auto& manager = object.add_component<game::AdsManager>();
  manager.InterstitialId2 = "scene-unit";
  object.set_active(true);
  EXPECT_EQ(manager.InterstitialId, "unit-1");
  EXPECT_EQ(manager.InterstitialId2, "scene-unit");
  EXPECT_EQ(manager.bannerId, "banner-unit");
  EXPECT_EQ(manager.AppId, pkg::kSandboxSampleAppId);
}

TEST(AdsManager, DuplicateInALaterSceneRemovesItselfAndTheFirstCarriesOn) {
  AdsWorld w;
  auto& first = w.add_manager();
  w.run(3.0);  // slot 1 requested; the staged loading still has slots 2 and 3 to go
  ASSERT_EQ(w.requests().size(), 1u);

  engine::SceneData later{
      "later.json", "Later",
      nlohmann::json::array(
          {{{"name", "Ads2"}, {"components", {{{"type", "AdsManager"}, {"TestMode", true}}}}},
           {{"name", "Screen"}}})};
  w.world->load_scene_now(later, "Later", 1);
  w.run(3.0);

  EXPECT_EQ(game::AdsManager::Instance.get(), &first);
  EXPECT_TRUE(first.object().is_persistent());
  EXPECT_EQ(w.world->find("Ads2"), nullptr);
  EXPECT_NE(w.world->find("Screen"), nullptr);
  // The request times are those of an undisturbed run, so neither the scene change nor the
  // duplicate interrupted or restarted the first manager's loading.
  EXPECT_EQ(w.requests(), (std::vector<double>{kFirstFrame + 2.5, kFirstFrame + 3.5, kFirstFrame + 4.5}));
  EXPECT_TRUE(first.interstitial_available(1));
  EXPECT_EQ(w.requests(pkg::kSandboxTestInterstitialUnit).size(), 0u);
}

}  // namespace
