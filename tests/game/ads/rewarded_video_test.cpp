/*
 * Takes the rewarded video of a screen through its life: a wait of 2 s, the request, the load, one
 * showing and the handlers' log lines. The tests step an AdsWorld to chosen moments, press the
 * button with ShowRewardedVideo and read the outcome from the World's log and the network's
 * report. The network's rewarded video outlives any single screen, so handlers must leave it
 * together with their screen.
 */
#include <gtest/gtest.h>

#include "ads_world.h"
#include "engine/store/settings_store.h"
#include "game/ads/admob_rewarded_video.h"

namespace {

using test::AdsWorld;
using test::AdsWorldSettings;

struct Screen {
  AdsWorld w;
  game::AdmobRewardedVideo* video = nullptr;

  // `w` is declared before `video` because the pointer refers to a component inside that World.
  explicit Screen(AdsWorldSettings s = {}, bool with_manager = true) : w(s) {
    if (with_manager) w.add_manager();
    video = &w.world->create_object("Screen").add_component<game::AdmobRewardedVideo>();
    w.run(test::kFrame);  // first frame: the 2 s of game time start here
  }
};

TEST(AdmobRewardedVideo, PressBeforeTheRequestLogsNotCallingThenTheLoadedVideoShowsOnce) {
  Screen s;
  s.w.run(1.875);  // 1.9 s of game time after the screen started, less than a frame
  ASSERT_FALSE(s.video->requested());
  s.video->ShowRewardedVideo();
  EXPECT_EQ(s.w.log_count("RewardedVideoIsNotCalling"), 1);

  // 1.875 + 0.75 = 2.625 s after the first frame, just past the 2.5 s at which the load is due.
  s.w.run(0.75);  // request at 2 s, loaded 0.5 s later
  ASSERT_TRUE(s.video->requested());
  EXPECT_TRUE(s.w.logged("HandleRewardBasedVideoLoaded event received"));
  EXPECT_EQ(s.w.network.rewarded_video().unit_id(), "rewarded-unit");
  s.video->ShowRewardedVideo();
  EXPECT_TRUE(s.w.logged("RewardedVideoIsCalling"));
  ASSERT_TRUE(s.w.network.shown_advert());
  EXPECT_EQ(s.w.network.shown_advert()->kind, pkg::AdKind::RewardedVideo);

  // Installed only now, with a known balance, so that anything written while the video is watched
  // would show up in the comparison of the whole store below.
  engine::SettingsStore store;  // not opened: it keeps what it is given for this run
  store.write_int("GameEconomy", 500);
  s.w.world->set_service(&store);
  // Taken after the opening press, so the difference counts only the lines the video's own events
  // add.
  const auto lines_before = s.w.world->log_lines().size();
  s.w.run(test::kFrame);
  s.w.network.leave_application();
  s.w.network.close_shown_advert();
  s.w.run(test::kFrame);
  bool rewarded = false;
  for (const auto& line : s.w.network.report()) rewarded = rewarded || line.value("event", "") == "rewarded";
  EXPECT_TRUE(rewarded) << "the network paid its reward";
  EXPECT_EQ(store.all(), (std::vector<std::pair<std::string, std::int32_t>>{{"GameEconomy", 500}}))
      << "watching grants nothing";
  EXPECT_EQ(s.w.world->log_lines().size() - lines_before, 4u)
      << "opened, started, left, closed: no reward line";
  // `store` is destroyed before `s`, so the World has to let go of it first.
  s.w.world->set_service<engine::SettingsStore>(nullptr);
  for (const char* line :
       {"HandleRewardBasedVideoOpened event received", "HandleRewardBasedVideoStarted event received",
        "HandleRewardBasedVideoClosed event received",
        "HandleRewardBasedVideoLeftApplication event received"})
    EXPECT_TRUE(s.w.logged(line)) << line;

  s.video->ShowRewardedVideo();
  EXPECT_EQ(s.w.log_count("RewardedVideoIsNotCalling"), 2) << "one video per screen";
}

TEST(AdmobRewardedVideo, WithoutAnAdManagerThePressIsNotCallingAndNothingIsRequested) {
  Screen s({}, false);
  // Past the 2.5 s by which a request would have been made and loaded, so its absence is not a
  // matter of timing.
  s.w.run(3.0);
  EXPECT_FALSE(s.video->requested());
  s.video->ShowRewardedVideo();
  EXPECT_TRUE(s.w.logged("RewardedVideoIsNotCalling"));
  EXPECT_EQ(s.w.count("load", "rewarded_video"), 0);
}

TEST(AdmobRewardedVideo, FailedLoadLogsTheNetworksMessage) {
  Screen s({.fill = 0.0});
  s.w.run(3.0);
  EXPECT_TRUE(s.w.logged("HandleRewardBasedVideoFailedToLoad event received with message: No fill"));
  s.video->ShowRewardedVideo();
  EXPECT_TRUE(s.w.logged("RewardedVideoIsNotCalling"));
}

// Unlike the missing manager, low memory silences the press completely: neither of the two log
// lines appears.
TEST(AdmobRewardedVideo, LowMemoryDeviceNeitherRequestsNorAnswersThePress) {
  Screen s({.memory_mb = 1024});
  s.w.run(3.0);
  s.video->ShowRewardedVideo();
  EXPECT_FALSE(s.video->can_call_ads());
  EXPECT_EQ(s.w.count("load", "rewarded_video"), 0);
  EXPECT_FALSE(s.w.logged("RewardedVideoIsNotCalling"));
  EXPECT_FALSE(s.w.logged("RewardedVideoIsCalling"));
}

TEST(AdmobRewardedVideo, LaterScreenGetsAFreshVideoAndTheGoneScreensHandlersAreSilent) {
  Screen s;
  s.w.run(3.0);
  s.w.world->destroy(s.video->object());
  s.w.run(test::kFrame);

  auto& next = s.w.world->create_object("NextScreen").add_component<game::AdmobRewardedVideo>();
  s.w.run(3.0);
  // One load per screen gives two lines; a handler left behind by the first screen would log the
  // second load again and make it three.
  EXPECT_EQ(s.w.log_count("HandleRewardBasedVideoLoaded event received"), 2)
      << "one line per load, not per screen seen";
  EXPECT_EQ(s.w.network.rewarded_video().on_loaded.size(), 1u);
  next.ShowRewardedVideo();
  EXPECT_TRUE(s.w.logged("RewardedVideoIsCalling"));
}

}  // namespace
