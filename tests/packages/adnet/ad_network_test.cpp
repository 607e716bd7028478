/*
 * Exercises the sandboxed ad network through its public interface, with no real waiting. A test
 * builds a Sandbox, creates advert objects, calls load() or show() on them and then moves time
 * with tick(), whose argument is an absolute time in seconds. Load results and screen events reach
 * the handlers from a tick, so an expectation on events needs a tick after the call that causes
 * them. The fixture tests at the end compare the network's in-memory report with the JSON lines it
 * writes to disk.
 */
#include "packages/adnet/ad_network.h"

#include <gtest/gtest.h>

#include <fstream>

#include "tests/support/scratch_dir.h"

namespace {

// Member order matters: log_lines is built before network and destroyed after it, so the log
// callback always has a live vector to append to.
struct Sandbox {
  std::vector<std::string> log_lines;
  pkg::AdNetwork network;

  // The callback captures this, so a Sandbox must stay where it was built; a copied or moved one
  // would still log into the old object.
  explicit Sandbox(pkg::SandboxSettings settings, std::filesystem::path data_dir = {})
      : network(pkg::AdNetwork::Options{config(settings), std::move(data_dir),
                                        [this](const std::string& line) { log_lines.push_back(line); }}) {}

  static pkg::AdConfig config(pkg::SandboxSettings settings) {
    pkg::AdConfig c;
    c.sandbox = settings;
    return c;
  }
};

// Fill is the share of loads that succeed: 1.0 fills each one, 0.0 none, and 0.5 gives a mix
// decided by the seed. The remaining settings keep their defaults unless a test changes them.
pkg::SandboxSettings settings(double fill, double latency = 0.5) {
  pkg::SandboxSettings s;
  s.fill = fill;
  s.latency_seconds = latency;
  return s;
}

// Records the five common events of advert objects as short words, in order.
struct Recorder {
  // The handlers added by attach() hold this Recorder's address, so it must not move or die while
  // the advert can still raise events.
  std::vector<std::string> events;
  void attach(pkg::AdObject& ad) {
    ad.on_loaded.add([this] { events.push_back("loaded"); });
    ad.on_failed_to_load.add([this](const std::string& m) { events.push_back("failed:" + m); });
    ad.on_opening.add([this] { events.push_back("opening"); });
    ad.on_closed.add([this] { events.push_back("closed"); });
    ad.on_leaving_application.add([this] { events.push_back("leaving"); });
  }
};

TEST(AdNetwork, LoadReportsAfterTheLatencyFromTick) {
  Sandbox s(settings(1.0, 0.5));
  // Starts the clock away from zero, so the latency has to be counted from the load: 10.0 + 0.5 =
  // 10.5, with 10.49 just too early.
  s.network.tick(10.0);
  auto ad = s.network.create_interstitial("unit");
  Recorder r;
  r.attach(*ad);
  ad->load({});
  EXPECT_FALSE(ad->is_loaded());
  s.network.tick(10.49);
  EXPECT_TRUE(r.events.empty());
  s.network.tick(10.5);
  EXPECT_EQ(r.events, std::vector<std::string>{"loaded"});
  EXPECT_TRUE(ad->is_loaded());
}

TEST(AdNetwork, ZeroFillFailsEveryLoadWithAMessageAndShowsNothing) {
  Sandbox s(settings(0.0, 0.0));
  auto ad = s.network.create_interstitial("unit");
  Recorder r;
  r.attach(*ad);
  ad->load({});
  // Zero latency still needs a tick, but one at an unchanged time is enough to deliver the result.
  s.network.tick(0.0);
  EXPECT_EQ(r.events, std::vector<std::string>{"failed:No fill"});
  ad->show();
  // A show() that had wrongly been accepted would have its event delivered here, so the count
  // staying at 1 proves it was ignored.
  s.network.tick(1.0);
  EXPECT_FALSE(s.network.shown_advert());
  EXPECT_EQ(r.events.size(), 1u);
}

TEST(AdNetwork, EmptyUnitIdFailsToLoad) {
  // Full fill leaves the empty unit id as the only reason for a failure.
  Sandbox s(settings(1.0, 0.0));
  auto ad = s.network.create_interstitial("");
  Recorder r;
  r.attach(*ad);
  ad->load({});
  s.network.tick(0.0);
  EXPECT_EQ(r.events, std::vector<std::string>{"failed:Invalid unit id"});
}

TEST(AdNetwork, FillDecisionsRepeatForTheSameSeed) {
  // Plays 32 loads on a fresh network and returns one character per load, '1' for filled and '0'
  // for not, so two runs compare as strings.
  auto outcomes = [](std::uint64_t seed) {
    auto st = settings(0.5, 0.0);
    st.seed = seed;
    Sandbox s(st);
    std::string out;
    for (int i = 0; i < 32; ++i) {
      auto ad = s.network.create_interstitial("unit");
      ad->load({});
      s.network.tick(i);
      out += ad->is_loaded() ? '1' : '0';
    }
    return out;
  };
  std::string first = outcomes(42);
  EXPECT_EQ(first, outcomes(42));
  // Both outcomes must occur, or the equality above would also hold for a network that ignores the
  // fill share; the other seed below shows that the seed is used.
  EXPECT_NE(first.find('1'), std::string::npos);
  EXPECT_NE(first.find('0'), std::string::npos);
  EXPECT_NE(first, outcomes(43));
}

TEST(AdNetwork, ShowPutsTheAdvertOnScreenAndEventsComeFromTheNextTick) {
  Sandbox s(settings(1.0, 0.0));
  auto ad = s.network.create_interstitial("unit");
  Recorder r;
  r.attach(*ad);
  ad->load({});
  s.network.tick(1.0);
  ad->show();
  // An assertion that stops the test, because the next lines dereference the result.
  ASSERT_TRUE(s.network.shown_advert());
  EXPECT_EQ(s.network.shown_advert()->unit_id, "unit");
  EXPECT_EQ(s.network.shown_advert()->kind, pkg::AdKind::Interstitial);
  EXPECT_EQ(r.events, std::vector<std::string>{"loaded"});  // not from inside show()
  EXPECT_FALSE(ad->is_loaded());                            // an interstitial shows once per load
  s.network.tick(1.1);
  s.network.leave_application();
  // The advert leaves the screen inside this call, while the closed event waits for the tick at
  // 1.2.
  s.network.close_shown_advert();
  EXPECT_FALSE(s.network.shown_advert());
  s.network.tick(1.2);
  EXPECT_EQ(r.events, (std::vector<std::string>{"loaded", "opening", "leaving", "closed"}));
}

TEST(AdNetwork, SecondAdvertIsRefusedWhileOneIsOnScreen) {
  Sandbox s(settings(1.0, 0.0));
  auto a = s.network.create_interstitial("a");
  auto b = s.network.create_interstitial("b");
  a->load({});
  b->load({});
  s.network.tick(0.0);
  a->show();
  b->show();
  EXPECT_EQ(s.network.shown_advert()->unit_id, "a");
  // The refusal does not use up b's load, so b can still be shown later.
  EXPECT_TRUE(b->is_loaded());
}

TEST(AdNetwork, HeadlessAutoCloseEndsTheAdvertAfterTheConfiguredTime) {
  auto st = settings(1.0, 0.0);
  st.auto_close_seconds = 2.0;
  Sandbox s(st);
  auto ad = s.network.create_interstitial("unit");
  Recorder r;
  r.attach(*ad);
  ad->load({});
  s.network.tick(5.0);
  ad->show();
  // Shown at 5.0 with a limit of 2.0 seconds, the advert ends at 7.0, so 6.9 is still inside its
  // time. The closed event comes from the same tick that ends it.
  s.network.tick(6.9);
  EXPECT_TRUE(s.network.shown_advert());
  s.network.tick(7.0);
  EXPECT_FALSE(s.network.shown_advert());
  EXPECT_EQ(r.events.back(), "closed");
}

TEST(AdNetwork, DestroyedObjectsReportNothingMore) {
  Sandbox s(settings(1.0, 0.5));
  Recorder r;
  auto pending = s.network.create_interstitial("pending");
  r.attach(*pending);
  pending->load({});
  // Destroyed with its load still under way; the second call checks that destroying twice does no
  // harm.
  pending->destroy();
  pending->destroy();

  auto shown = s.network.create_interstitial("shown");
  s.network.tick(0.0);
  shown->load({});
  s.network.tick(1.0);
  shown->show();
  // Attached only now so that the earlier loaded event is not recorded. What remains is the
  // opening event of show(), which must vanish with the object.
  r.attach(*shown);
  shown.reset();  // destroying a shown advert takes it off screen without a closed event
  EXPECT_FALSE(s.network.shown_advert());
  s.network.tick(2.0);
  EXPECT_TRUE(r.events.empty());
}

TEST(AdNetwork, HandlerThatDestroysItsAdvertStopsTheRemainingHandlers) {
  Sandbox s(settings(1.0, 0.0));
  auto ad = s.network.create_interstitial("unit");
  int later = 0;
  // The handler deletes the advert, and with it the handler list being walked, so the network must
  // notice this before it calls the next one.
  ad->on_loaded.add([&] { ad.reset(); });
  ad->on_loaded.add([&] { ++later; });
  ad->load({});
  s.network.tick(0.0);
  EXPECT_EQ(ad, nullptr);
  EXPECT_EQ(later, 0);
}

TEST(AdNetwork, BannerIsVisibleOnceLoadedUntilDestroyed) {
  Sandbox s(settings(1.0, 0.5));
  auto banner = s.network.create_banner("b", pkg::BannerSize::standard(), pkg::BannerPosition::Top);
  // A banner has no show() step: loading alone makes it visible.
  banner->load({});
  EXPECT_TRUE(s.network.visible_banners().empty());
  s.network.tick(0.5);
  auto visible = s.network.visible_banners();
  ASSERT_EQ(visible.size(), 1u);
  EXPECT_EQ(visible[0].unit_id, "b");
  EXPECT_EQ(visible[0].position, pkg::BannerPosition::Top);
  EXPECT_EQ(visible[0].size, pkg::BannerSize::standard());
  banner->destroy();
  EXPECT_TRUE(s.network.visible_banners().empty());
}

TEST(AdNetwork, RewardedVideoPaysOnlyWhenWatchedLongEnough) {
  struct Case {
    double watched;
    bool rewarded;
  };
  // The two rows sit on either side of the 5.0 second threshold, which itself counts as watched
  // long enough.
  for (Case c : {Case{4.9, false}, Case{5.0, true}}) {
    auto st = settings(1.0, 0.0);
    st.reward_after_seconds = 5.0;
    Sandbox s(st);
    auto& video = s.network.rewarded_video();
    EXPECT_EQ(&video, &s.network.rewarded_video());
    std::vector<std::string> events;
    video.on_started.add([&] { events.push_back("started"); });
    video.on_rewarded.add([&](const std::string& type, double amount) {
      // The cast makes an amount of 1.0 print as "1"; std::to_string on a double would give
      // "1.000000".
      events.push_back("rewarded:" + type + ":" + std::to_string(static_cast<int>(amount)));
    });
    video.on_closed.add([&] { events.push_back("closed"); });
    video.load({}, "rv");
    s.network.tick(0.0);
    ASSERT_TRUE(video.is_loaded());
    video.show();
    EXPECT_EQ(s.network.shown_advert()->kind, pkg::AdKind::RewardedVideo);
    video.load({}, "other");  // refused while on screen
    EXPECT_EQ(video.unit_id(), "rv");
    s.network.tick(c.watched);
    s.network.close_shown_advert();
    // Time stands still here, so this tick only delivers the closed event and adds nothing to the
    // watched time.
    s.network.tick(c.watched);
    std::vector<std::string> expected{"started"};
    if (c.rewarded) expected.push_back("rewarded:reward:1");
    expected.push_back("closed");
    EXPECT_EQ(events, expected) << c.watched;
  }
}

TEST(AdNetwork, RemovedHandlerIsNotCalled) {
  Sandbox s(settings(1.0, 0.0));
  auto& video = s.network.rewarded_video();
  int calls = 0;
  auto token = video.on_loaded.add([&] { ++calls; });
  video.on_loaded.remove(token);
  video.load({}, "rv");
  s.network.tick(0.0);
  EXPECT_EQ(calls, 0);
  EXPECT_EQ(video.on_loaded.size(), 0u);
}

TEST(AdNetwork, ObjectOutlivingItsNetworkIsHarmless) {
  std::unique_ptr<pkg::InterstitialAd> ad;
  {
    Sandbox s(settings(1.0, 0.0));
    ad = s.network.create_interstitial("unit");
    ad->load({});
    s.network.tick(0.0);
  }
  // The advert was loaded when its network went away. From then on it must answer false and ignore
  // calls, without reaching into the destroyed network.
  EXPECT_FALSE(ad->is_loaded());
  ad->show();
  ad->load({});
}

// Reads one JSON document per line. A missing file gives an empty vector, and a malformed line
// throws and so fails the test.
std::vector<nlohmann::json> read_lines(const std::filesystem::path& file) {
  std::ifstream in(file);
  std::vector<nlohmann::json> out;
  for (std::string line; std::getline(in, line);) out.push_back(nlohmann::json::parse(line));
  return out;
}

class AdNetworkLog : public ::testing::Test {
 protected:
  void SetUp() override {
    // A fatal failure in SetUp keeps the test body from running without a scratch directory.
    ASSERT_FALSE(root_.path().empty());
    // Not made yet inside the scratch root: the code under test makes it.
    dir_ = root_ / ::testing::UnitTest::GetInstance()->current_test_info()->name();
  }
  testsupport::ScratchDir root_{"ad-network"};
  std::filesystem::path dir_;
};

TEST_F(AdNetworkLog, EveryCallAndEventGoesToTheFileAndTheReport) {
  Sandbox s(settings(1.0, 0.0), dir_);
  s.network.initialize(nullptr);
  auto ad = s.network.create_interstitial("unit");
  ad->load({});
  s.network.tick(1.5);
  ad->show();
  ad.reset();

  std::vector<std::string> kinds;
  for (const auto& line : s.network.report())
    kinds.push_back(line.value("call", "") + line.value("event", ""));
  EXPECT_EQ(kinds, (std::vector<std::string>{"initialize", "create", "load", "initialized", "loaded", "show",
                                             "destroy"}));
  EXPECT_EQ(s.network.report()[4]["t"], 1.5);
  EXPECT_EQ(s.network.report()[4]["unit"], "unit");
  // The network is still alive here, so each line has to be readable on disk without waiting for
  // the destructor.
  EXPECT_EQ(read_lines(dir_ / "ads.jsonl"), s.network.report());
  EXPECT_TRUE(s.log_lines.empty());
}

TEST_F(AdNetworkLog, UnwritableDataDirCostsOneLineAndTheNetworkGoesOn) {
  std::filesystem::create_directories(dir_);
  // A regular file in the middle of the path makes creating the directory fail whatever the user's
  // permissions are.
  std::ofstream(dir_ / "file") << "not a directory";
  Sandbox s(settings(1.0, 0.0), dir_ / "file" / "data");
  auto ad = s.network.create_interstitial("unit");
  ad->load({});
  s.network.tick(0.0);
  EXPECT_TRUE(ad->is_loaded());
  ASSERT_EQ(s.log_lines.size(), 1u);
  EXPECT_NE(s.log_lines[0].find("ads.jsonl"), std::string::npos) << s.log_lines[0];
  // The is_loaded() query above is itself recorded, so another query before this line would change
  // the count.
  EXPECT_EQ(s.network.report().size(), 4u);  // create, load, loaded, is_loaded
}

}  // namespace
