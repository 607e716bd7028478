// One level of the fixture gameplay scene played through its objects: set-up from the saved keys, the
// parking fill and payment, the objective chain with its cut-scenes, and the single result of a level.
#include <gtest/gtest.h>

#include <fstream>

#include "engine/physics/rigid_body.h"
#include "game/gameplay/game_manager.h"
#include "game/gameplay/level_data_check.h"
#include "game/gameplay/level_stats.h"
#include "game/gameplay/timer.h"
#include "game/gameplay/ui_manager.h"
#include "game/gameplay/vehicle_parking_script.h"
#include "tests/game/gameplay/gameplay_world.h"
#include "tests/support/scratch_dir.h"

namespace {

using namespace game;

constexpr const char* kParkingBtn = "Canvas/ParkingBtn";
constexpr const char* kParkingFill = "Canvas/ParkingBtn/Fill";

// A gameplay world with shortcuts for one level. Most tests make a new one per case, so no saved
// key, log line or advert count carries over.
struct Level {
  test::GameplayWorld w;
  explicit Level(const char* name) : w(name) {}

  // Valid only once a level has been loaded, since the instance comes from the scene.
  GameManager& manager() { return *GameManager::instance; }
  // For objects the test relies on: the path is reported when nothing is found. To ask whether
  // something is present or showing, use w.active, which accepts a missing object.
  engine::SceneObject& object(const std::string& path) {
    engine::SceneObject* o = w.world->find(path);
    EXPECT_NE(o, nullptr) << path;
    return *o;
  }
  // Starts the level and runs until the parking button shows (the level's spawn point is inside its parking).
  void start_parked(int level, int vehicle = 1) {
    ASSERT_TRUE(w.start_level(level, vehicle));
    // 200 frames are 4 s of game time. On return the button is showing but has not been pressed,
    // so nothing fills yet.
    ASSERT_TRUE(w.until_active(kParkingBtn, 200));
  }
};

TEST(LevelSetUp, ActivatesTheSavedLevelAndVehicleAndPlacesTheVehicle) {
  struct Case {
    int level, vehicle;
    const char* level_object;
    const char* vehicle_object;
    bool logs_fallback;
  };
  const Case cases[] = {
      {1, 1, "Levels/Level1", "ConfiguredVehicles/Cart_1", false},
      {2, 3, "Levels/Level2", "ConfiguredVehicles/Cart_3", false},
      {15, 4, "Levels/Level15", "ConfiguredVehicles/Cart_4", false},
      {0, 0, "Levels/Level1", "ConfiguredVehicles/Cart_1", true},    // a fresh store
      {99, 9, "Levels/Level1", "ConfiguredVehicles/Cart_1", true},   // above the count
  };
  // Each case gets a fresh world, as the log lines and the active objects are compared per case.
  for (const Case& c : cases) {
    Level l("set_up");
    ASSERT_TRUE(l.w.start_level(c.level, c.vehicle));
    l.w.frames(2);
    EXPECT_TRUE(l.object(c.level_object).active_flag()) << c.level;
    EXPECT_TRUE(l.object(c.vehicle_object).active_flag()) << c.vehicle;
    EXPECT_EQ(l.manager().activeLevel.get(), &l.object(c.level_object));
    EXPECT_EQ(l.manager().VehicleToDrive.get(), &l.object(c.vehicle_object));
    // The comparison works both ways: the fallback line must appear for 0 and 99, and must be
    // absent for numbers that name a level.
    EXPECT_EQ(l.w.logged("saved level number " + std::to_string(c.level) + " names no level (1 to 15); using level 1"),
              c.logs_fallback);
    EXPECT_EQ(l.w.logged("saved vehicle number " + std::to_string(c.vehicle) +
                         " names no vehicle (1 to 4); using vehicle 1"),
              c.logs_fallback);
    EXPECT_TRUE(l.w.logged(std::to_string(c.level))) << "set-up logs the level number";
  }
}

// Progress has to be worked out from the level played, not from the saved number: a saved 99 would
// otherwise lead on to 100, and -3 to -2, instead of level 2.
TEST(LevelSetUp, ASavedNumberThatNamesNoLevelPlaysAndRecordsLevelOne) {
  for (int saved : {0, -3, 99}) {
    SCOPED_TRACE(saved);
    Level l("fallback_result");
    // Written straight to the store before the level starts, so that level 1 counts as the highest
    // open level and completing it has something to unlock.
    l.w.store.write_int("UnlockLevels", 1);
    l.start_parked(saved);
    ASSERT_TRUE(l.w.press(kParkingBtn));
    // 300 frames are 6 s, well past the roughly 101 physics steps that a fill needs.
    ASSERT_TRUE(l.w.until_active("Canvas/CompleteDg", 300));
    EXPECT_EQ(l.manager().currentLevel, 1);
    EXPECT_TRUE(l.w.logged("CL 1 ULL 1"));
    EXPECT_EQ(l.w.key("LevelNumber"), 2) << "the next level after the one played";
    EXPECT_EQ(l.w.key("UnlockLevels"), 2) << "completing the level played unlocks the next";
    ASSERT_FALSE(l.w.analytics.events().empty());
    EXPECT_EQ(l.w.analytics.events().back().name, "On Level1Complete");
  }
}

TEST(LevelSetUp, ALevelWithoutIntroShowsTheControlsAndTypesOneCharacterPerFrame) {
  Level l("typer");
  ASSERT_TRUE(l.w.start_level(1));
  l.w.frames(1);  // first frame: set-up, no intro, the typewriter waits its 0.04 s
  EXPECT_TRUE(l.w.active("Canvas/GeneralUI"));
  EXPECT_TRUE(l.w.active("Canvas/VehicleControls"));
  EXPECT_TRUE(l.w.active("Canvas/MissionBox"));
  EXPECT_TRUE(l.w.active("Canvas/GeneralUI/PauseBtn"));
  l.w.frames(2);
  const std::string mission = "Park at the marked stop.";
  std::string shown = l.w.text("Canvas/MissionBox/MissionText");
  ASSERT_FALSE(shown.empty());
  // Starts from whatever is already shown, so the frame of the first character is not fixed. From
  // there each frame must add exactly one character: with 3 of the 24 shown, the next frame has to
  // show 4.
  for (std::size_t chars = shown.size(); chars < mission.size(); ++chars) {
    EXPECT_EQ(l.w.text("Canvas/MissionBox/MissionText"), mission.substr(0, chars));
    l.w.frames(1);
  }
  EXPECT_EQ(l.w.text("Canvas/MissionBox/MissionText"), mission);
}

TEST(LevelSetUp, IntroScenesWaitGameTime) {
  Level l("intro");
  ASSERT_TRUE(l.w.start_level(2));
  l.w.frames(2);
  EXPECT_TRUE(l.w.active("Levels/Level2/Intro/Shot1"));
  EXPECT_FALSE(l.w.active("Canvas/GeneralUI"));
  l.w.world->set_time_scale(0.0);
  // 100 frames are 2 s of real time, twice as long as the intro still needs below, so an intro
  // counting real time would be over by now.
  l.w.frames(100);
  EXPECT_TRUE(l.w.active("Levels/Level2/Intro/Shot1")) << "a paused clock holds the intro";
  l.w.world->set_time_scale(1.0);
  // 51 frames are 1.02 s of game time.
  l.w.frames(51);
  EXPECT_FALSE(l.w.active("Levels/Level2/Intro"));
  EXPECT_TRUE(l.w.active("Canvas/GeneralUI"));
}

// Calls the sensor handlers by hand, which gives an exact count of steps. A step adds 0.01, yet
// 100 steps must still read below full; the 101st reads exactly 1.0 and not 1.01, pays 1000,
// clears the parking flag and holds the cart still.
TEST(Parking, TheFillReachesFullOnThe101stStepAndPaysOnce) {
  Level l("parking_fill");
  l.start_parked(1);
  l.w.world->set_time_scale(0.0);  // the steps below are the only ones
  auto& point = *l.object("Levels/Level1/Parking1").find_component<VehicleParkingScript>();
  engine::SceneObject& cart = l.object("ConfiguredVehicles/Cart_1");
  point.on_sensor_stay(cart);
  EXPECT_EQ(l.w.fill(kParkingFill), 0.0f) << "no press, no growth";
  ASSERT_TRUE(l.w.press(kParkingBtn));
  // The flag outlives the press, so the player taps once and the fill then goes on by itself while
  // the vehicle stays inside.
  EXPECT_TRUE(l.manager().isParking) << "press and release leave the flag set";
  for (int step = 1; step <= 100; ++step) point.on_sensor_stay(cart);
  EXPECT_LT(l.w.fill(kParkingFill), 1.0f);
  EXPECT_EQ(l.w.key("GameEconomy"), 0);
  point.on_sensor_stay(cart);
  EXPECT_EQ(l.w.fill(kParkingFill), 1.0f);
  EXPECT_EQ(l.w.key("GameEconomy"), 1000);
  EXPECT_EQ(l.w.text("Canvas/GeneralUI/CoinText"), "1000");
  EXPECT_FALSE(l.manager().isParking);
  EXPECT_TRUE(cart.find_component<engine::RigidBody>()->is_kinematic());
  EXPECT_EQ(l.manager().objectiveCount, 1);

  // Level 1 has this one stop: its result is up and took the button with it. Asking to park again while
  // still inside pays nothing more and completes nothing more.
  EXPECT_TRUE(l.w.active("Canvas/CompleteDg"));
  EXPECT_FALSE(l.w.active(kParkingBtn));
  // The flag is set directly because the button is hidden and cannot be pressed. 200 steps are
  // nearly two whole fills, so a second payment would show up here.
  l.manager().isParking = true;
  for (int step = 0; step < 200; ++step) point.on_sensor_stay(cart);
  EXPECT_EQ(l.w.key("GameEconomy"), 1000);
  EXPECT_EQ(l.manager().objectiveCount, 1);

  // The completed point was deactivated with the vehicle inside: that is no departure, the fill stays full.
  EXPECT_FALSE(point.object().active_flag());
  EXPECT_EQ(l.w.fill(kParkingFill), 1.0f);

  // Activated again, and left and entered again, it is a new visit that pays again.
  point.object().set_active(true);
  // The exit is what ends a visit: it hides the button and empties the fill. Without it the point
  // would still be at 1.0 from the visit already paid.
  point.on_sensor_exit(cart);
  EXPECT_FALSE(l.w.active(kParkingBtn));
  EXPECT_EQ(l.w.fill(kParkingFill), 0.0f);
  point.on_sensor_enter(cart);
  ASSERT_TRUE(l.w.press(kParkingBtn));
  // Again 101 steps from empty, which brings the total from 1000 to 2000.
  for (int step = 0; step < 101; ++step) point.on_sensor_stay(cart);
  EXPECT_EQ(l.w.key("GameEconomy"), 2000);
}

// The same stop as above, but with the engine's own physics steps calling the sensor instead of
// the test.
TEST(Parking, ThroughThePhysicsStepsAnOrdinaryStopCompletesLevelOne) {
  Level l("parking_steps");
  l.w.store.write_int("UnlockLevels", 1);
  l.start_parked(1);
  ASSERT_TRUE(l.w.press(kParkingBtn));
  int frames = 0;
  // Counts the frames up to the payment; the bound of 300 ends the loop if it never comes.
  while (l.w.key("GameEconomy") == 0 && frames < 300) {
    l.w.frames(1);
    ++frames;
  }
  // One step runs per frame, so the 101 steps of a fill should take 101 frames; the two checks
  // allow one either way.
  EXPECT_GE(frames, 100) << "the fill grows 0.01 per physics step";
  EXPECT_LE(frames, 102);
  l.w.frames(1);
  EXPECT_TRUE(l.w.active("Canvas/CompleteDg")) << "one objective, no cut-scenes: completes at once";
  EXPECT_EQ(l.w.key("LevelNumber"), 2);
  EXPECT_EQ(l.w.key("UnlockLevels"), 2);
  // A result stops the game clock, so waits that count game time stand still from here on.
  EXPECT_EQ(l.w.world->clock().time_scale, 0.0);
}

TEST(Parking, LeavingCancelsAndOtherTagsNeverFill) {
  Level l("parking_leave");
  l.start_parked(1);
  l.w.world->set_time_scale(0.0);
  engine::SceneObject& point_object = l.object("Levels/Level1/Parking1");
  auto& point = *point_object.find_component<VehicleParkingScript>();
  engine::SceneObject& cart = l.object("ConfiguredVehicles/Cart_1");
  ASSERT_TRUE(l.w.press(kParkingBtn));
  // 50 steps of 0.01 bring the fill to about a half, enough to see that leaving drops it to 0
  // instead of keeping it for later.
  for (int step = 0; step < 50; ++step) point.on_sensor_stay(cart);
  EXPECT_NEAR(l.w.fill(kParkingFill), 0.5f, 1e-4);
  point.on_sensor_exit(cart);
  EXPECT_FALSE(l.manager().isParking);
  EXPECT_EQ(l.w.fill(kParkingFill), 0.0f);
  EXPECT_FALSE(l.w.active(kParkingBtn));

  // The tag of the point decides whether it fills, not whether it shows the button. 150 steps
  // would be more than a whole fill.
  point_object.set_tag("Other");
  point.on_sensor_enter(cart);
  EXPECT_TRUE(l.w.active(kParkingBtn)) << "any parking point shows the button";
  ASSERT_TRUE(l.w.press(kParkingBtn));
  for (int step = 0; step < 150; ++step) point.on_sensor_stay(cart);
  EXPECT_EQ(l.w.fill(kParkingFill), 0.0f);
  EXPECT_EQ(l.w.key("GameEconomy"), 0);

  // Now the visitor is changed: an object that is not the player's vehicle makes no growth either,
  // even over 150 steps.
  engine::SceneObject& stranger = l.w.world->create_object("Stranger");
  point_object.set_tag("Untagged");
  for (int step = 0; step < 150; ++step) point.on_sensor_stay(stranger);
  EXPECT_EQ(l.w.fill(kParkingFill), 0.0f) << "only the player's vehicle parks";
}

// Level 2: a shopping stop, a cut-scene with its objective dialog, a second parking and the end cut-scene.
TEST(ObjectiveChain, ShoppingStopCutSceneAndEndCutSceneLeadToTheResult) {
  Level l("chain");
  // Level 2 is made the highest open level, so its completion has to raise the key to 3.
  l.w.store.write_int("UnlockLevels", 2);
  l.start_parked(2);
  ASSERT_TRUE(l.w.until_active("Canvas/MissionBox/OkBtn", 200)) << "after the intro";
  ASSERT_TRUE(l.w.press("Canvas/MissionBox/OkBtn"));
  auto* timer = l.manager().timerRef.get();
  ASSERT_NE(timer, nullptr);
  EXPECT_FALSE(timer->stop);
  // Read before another frame runs, so the countdown started by OK still holds the full 90 s.
  EXPECT_EQ(timer->timeLeft, 90.0f);
  ASSERT_TRUE(l.w.press(kParkingBtn));
  ASSERT_TRUE(l.w.until_active("Canvas/TimeCheckerImg", 200)) << "the shopping stop shows the wait";
  EXPECT_EQ(l.w.key("GameEconomy"), 1000);
  EXPECT_EQ(l.manager().objectiveCount, 0) << "the shopper wait completes the objective, not the parking";
  // 400 frames leave 8 s for the shopper wait, which has to end before the objective counts as
  // done.
  ASSERT_TRUE(l.w.until_active("Levels/Level2/Cut1", 400));
  EXPECT_EQ(l.manager().objectiveCount, 1);
  EXPECT_TRUE(timer->stop) << "a completed objective halts the countdown";
  EXPECT_FALSE(l.w.active("Canvas/GeneralUI"));
  EXPECT_FALSE(l.w.active("Canvas/TimeCheckerImg"));

  // The cut-scene lasts 1.5 s of real time, also while the clock is stopped.
  l.w.world->set_time_scale(0.0);
  // 74 frames are 1.48 s, just short of the 1.5 s; the two after them reach 1.52 s. The clock
  // stands still meanwhile, so only a wait on real time can end.
  l.w.frames(74);
  EXPECT_TRUE(l.w.active("Levels/Level2/Cut1"));
  l.w.frames(2);
  EXPECT_FALSE(l.w.active("Levels/Level2/Cut1"));
  l.w.world->set_time_scale(1.0);
  EXPECT_TRUE(l.w.active("Canvas/ObjectiveDg"));
  EXPECT_TRUE(l.w.active("Passengers/Figures")) << "passengers board after the first objective";
  EXPECT_TRUE(l.w.active("Levels/Level2/Parking2"));
  // Parking made the cart kinematic, and it has to be released here or the player could not drive
  // to the next stop.
  EXPECT_FALSE(l.object("ConfiguredVehicles/Cart_1").find_component<engine::RigidBody>()->is_kinematic());
  EXPECT_TRUE(timer->stop) << "the countdown waits for the dialog's OK";
  ASSERT_TRUE(l.w.press("Canvas/ObjectiveDg/OkBtn"));
  EXPECT_FALSE(timer->stop);
  EXPECT_FALSE(l.w.active("Canvas/ObjectiveDg"));

  ASSERT_TRUE(l.w.until_active(kParkingBtn, 50)) << "the vehicle already stands in the next parking point";
  ASSERT_TRUE(l.w.press(kParkingBtn));
  ASSERT_TRUE(l.w.until_active("Levels/Level2/EndCut", 200));
  EXPECT_TRUE(l.w.logged("EndLevelCutSceneTrue"));
  EXPECT_EQ(l.w.key("GameEconomy"), 2000);
  ASSERT_TRUE(l.w.until_active("Canvas/CompleteDg", 100));
  EXPECT_FALSE(l.w.active(kParkingBtn)) << "the last stop's button goes with the result";
  EXPECT_TRUE(l.w.logged("OnCompleteCallAfterCutScene"));
  // The line shows the level completed and the highest open level before the raise, which is why
  // it says 2 while the key ends at 3.
  EXPECT_TRUE(l.w.logged("CL 2 ULL 2"));
  EXPECT_EQ(l.w.key("UnlockLevels"), 3);
  EXPECT_EQ(l.w.key("LevelNumber"), 3);
  EXPECT_TRUE(l.manager().gameOver);
  ASSERT_FALSE(l.w.analytics.events().empty());
  EXPECT_EQ(l.w.analytics.events().back().name, "On Level2Complete");
  EXPECT_EQ(l.w.analytics.events().back().status, pkg::ProgressionStatus::Complete);
}

}  // namespace

namespace {

// The parking flag stays set until something uses it. A tap during the shopper wait, when the stop
// is already paid, must therefore be used up there, or the second stop would start to fill and pay
// without being asked.
TEST(Parking, APressDuringTheShopperWaitDoesNotStandForTheNextStop) {
  Level l("press_in_wait");
  l.start_parked(2);
  ASSERT_TRUE(l.w.until_active("Canvas/MissionBox/OkBtn", 200));
  ASSERT_TRUE(l.w.press("Canvas/MissionBox/OkBtn"));
  ASSERT_TRUE(l.w.press(kParkingBtn));
  ASSERT_TRUE(l.w.until_active("Canvas/TimeCheckerImg", 200));
  l.w.frames(2);
  ASSERT_TRUE(l.w.press(kParkingBtn)) << "the full button is still on screen during the wait";
  l.w.frames(2);
  EXPECT_FALSE(l.manager().isParking) << "nothing to park: the press is spent";
  ASSERT_TRUE(l.w.until_active("Canvas/ObjectiveDg/OkBtn", 600));
  ASSERT_TRUE(l.w.press("Canvas/ObjectiveDg/OkBtn"));
  ASSERT_TRUE(l.w.until_active(kParkingBtn, 50)) << "the vehicle already stands in the next parking point";
  // About twice the frames a fill takes, so a press carried over would have paid by now.
  l.w.frames(200);
  EXPECT_EQ(l.w.key("GameEconomy"), 1000) << "the next stop waits for a press of its own";
  EXPECT_EQ(l.w.fill(kParkingFill), 0.0f);
  ASSERT_TRUE(l.w.press(kParkingBtn));
  ASSERT_TRUE(l.w.until_active("Levels/Level2/EndCut", 200));
  EXPECT_EQ(l.w.key("GameEconomy"), 2000);
}

// With no cut-scene there is also no dialog whose OK restarts the countdown, so the objective step
// itself has to release the cart and let the timer run on.
TEST(ObjectiveChain, WithoutCutScenesEachParkingReleasesTheCartAndTheNextStopNeedsItsOwnFill) {
  Level l("no_cut_scenes");
  ASSERT_TRUE(l.w.start_level(2));
  // Cleared after the scene is in place but before its first frame, so set-up already sees the
  // level without cut-scenes.
  l.object("Levels/Level2").find_component<LevelStats>()->CutScenes.clear();
  ASSERT_TRUE(l.w.until_active("Canvas/MissionBox/OkBtn", 200));
  ASSERT_TRUE(l.w.press("Canvas/MissionBox/OkBtn"));
  Timer& timer = *l.manager().timerRef;
  ASSERT_TRUE(l.w.until_active(kParkingBtn, 50));
  ASSERT_TRUE(l.w.press(kParkingBtn));
  auto* body = l.object("ConfiguredVehicles/Cart_1").find_component<engine::RigidBody>();
  int frames = 0;
  while (l.manager().objectiveCount == 0 && frames++ < 600) l.w.frames(1);
  ASSERT_EQ(l.manager().objectiveCount, 1);
  EXPECT_FALSE(body->is_kinematic()) << "the cart drives on";
  EXPECT_FALSE(timer.stop) << "no dialog comes to resume the countdown";
  EXPECT_FALSE(l.w.active("Levels/Level2/Cut1"));
  EXPECT_TRUE(l.w.active("Levels/Level2/Parking2"));
  ASSERT_TRUE(l.w.until_active(kParkingBtn, 50));
  EXPECT_EQ(l.w.fill(kParkingFill), 0.0f);
  ASSERT_TRUE(l.w.press(kParkingBtn));
  // When the payment ends the loop, the && stops before frames++, so the variable holds the number
  // of frames actually run. A fill left over from the first stop would bring it well below 99.
  frames = 0;
  while (l.w.key("GameEconomy") == 1000 && frames++ < 300) l.w.frames(1);
  EXPECT_GE(frames, 99) << "the second stop fills from empty";
  // The result is due within 10 frames, or 0.2 s, of the second payment.
  ASSERT_TRUE(l.w.until_active("Canvas/CompleteDg", 10));
}

// A missing list element is looked up more than once while the chain runs, and the log must name
// it only the first time.
TEST(LevelData, AMissingCutSceneIsLoggedOnce) {
  Level l("missing_cut_scene");
  ASSERT_TRUE(l.w.start_level(2));
  auto* stats = l.object("Levels/Level2").find_component<LevelStats>();
  // The level now has three objectives but still one cut-scene and one cut-scene time, so
  // finishing the second objective asks both lists for element 1.
  stats->objectives.push_back(stats->objectives[1]);  // a third stop, where the second was; one cut-scene
  ASSERT_TRUE(l.w.until_active("Canvas/MissionBox/OkBtn", 200));
  ASSERT_TRUE(l.w.press("Canvas/MissionBox/OkBtn"));
  ASSERT_TRUE(l.w.press(kParkingBtn));
  ASSERT_TRUE(l.w.until_active("Canvas/ObjectiveDg/OkBtn", 600));
  ASSERT_TRUE(l.w.press("Canvas/ObjectiveDg/OkBtn"));
  ASSERT_TRUE(l.w.until_active(kParkingBtn, 50));
  ASSERT_TRUE(l.w.press(kParkingBtn));
  int frames = 0;
  while (l.manager().objectiveCount < 2 && frames++ < 300) l.w.frames(1);
  l.w.frames(200);  // past the cut-scene's (missing) time
  EXPECT_EQ(l.w.count_logged("LevelStats CutScenes has no element 1; counted as none"), 1);
  EXPECT_EQ(l.w.count_logged("LevelStats CutScenesTime has no element 1; counted as none"), 1);
}

// The first of time-up, complete or fail is kept as the result, and the other handlers must then
// leave dialogs, keys and analytics untouched. Otherwise a level lost on time could still unlock
// the next one.
TEST(LevelResults, TheFirstResultEndsTheLevelAndLaterOnesDoNothing) {
  Level l("one_result");
  l.w.store.write_int("UnlockLevels", 1);
  l.start_parked(1);
  UIManager& ui = *UIManager::instance;
  ui.OnTimesUp();
  EXPECT_TRUE(l.w.active("Canvas/TimesUpDg"));
  EXPECT_FALSE(l.w.active(kParkingBtn)) << "time up inside a parking point: no button beside the result";
  EXPECT_EQ(l.w.world->clock().time_scale, 0.0);
  ui.OnComplete();
  ui.OnFail();
  ui.OnTimesUp();
  EXPECT_FALSE(l.w.active("Canvas/CompleteDg")) << "no complete dialog over a time-up";
  EXPECT_FALSE(l.w.active("Canvas/FailDg"));
  EXPECT_EQ(l.w.key("LevelNumber"), 1) << "no progress written after the level ended";
  EXPECT_EQ(l.w.key("UnlockLevels"), 1);
  EXPECT_TRUE(l.w.analytics.events().empty());
  EXPECT_EQ(ui.result(), LevelResult::TimeUp);
  // Resume normally sets the time scale back to 1, so this pair would set the game going behind
  // the result dialog if the result did not block it.
  ui.OnPause();
  ui.OnResume();
  EXPECT_EQ(l.w.world->clock().time_scale, 0.0) << "resume does not restart the clock behind a result";
  EXPECT_FALSE(l.w.active("Canvas/PauseDg"));
}

TEST(LevelResults, AResultIsTheOnlyDialogAndPauseOrFocusLossCannotOpenUnderIt) {
  Level l("pause_under_result");
  ASSERT_TRUE(l.w.start_level(1));
  ASSERT_TRUE(l.w.until_active("Canvas/GeneralUI", 300));
  l.w.frames(500);  // the staged advert loading has an interstitial ready by now
  UIManager& ui = *UIManager::instance;
  // Counts are compared with a starting value, since adverts may already have been shown while the
  // level was loading.
  const int shown_before = l.w.ad_calls("show", "interstitial");
  ui.OnFocusLost();
  EXPECT_TRUE(l.w.active("Canvas/PauseDg")) << "switching away pauses the level";
  EXPECT_EQ(l.w.world->clock().time_scale, 0.0);
  EXPECT_EQ(l.w.ad_calls("show", "interstitial"), shown_before) << "no advert greets the player's return";
  ui.OnPause();
  EXPECT_EQ(l.w.ad_calls("show", "interstitial"), shown_before) << "already paused: no second advert";
  // Resuming first makes the next pause a fresh one, and that one adds exactly one advert.
  ui.OnResume();
  ui.OnPause();
  EXPECT_EQ(l.w.ad_calls("show", "interstitial"), shown_before + 1) << "the player's own pause keeps its advert";

  ui.OnFail();  // Give up on the pause dialog
  EXPECT_TRUE(l.w.active("Canvas/FailDg"));
  EXPECT_FALSE(l.w.active("Canvas/PauseDg")) << "the pause dialog does not stay under the result";
  // Taken after OnFail, so an advert shown with the result itself is not put down to the two calls
  // below.
  const int shown_at_result = l.w.ad_calls("show", "interstitial");
  ui.OnPause();
  ui.OnFocusLost();
  EXPECT_FALSE(l.w.active("Canvas/PauseDg")) << "while a result is up, pause does nothing";
  EXPECT_EQ(l.w.ad_calls("show", "interstitial"), shown_at_result);
}

TEST(LevelResults, PauseAndResumeSetTheClockAndCompleteWritesOnce) {
  Level l("pause_complete");
  l.w.store.write_int("UnlockLevels", 1);
  ASSERT_TRUE(l.w.start_level(1));
  l.w.frames(2);
  UIManager& ui = *UIManager::instance;
  ui.OnPause();
  EXPECT_TRUE(l.w.active("Canvas/PauseDg"));
  EXPECT_EQ(l.w.world->clock().time_scale, 0.0);
  ui.OnResume();
  EXPECT_EQ(l.w.world->clock().time_scale, 1.0);
  EXPECT_FALSE(l.w.active("Canvas/PauseDg"));
  ui.OnComplete();
  // The second call has to do nothing. The counts of the log line and of the events catch a repeat
  // even where the keys would end up the same.
  ui.OnComplete();
  EXPECT_EQ(l.w.key("LevelNumber"), 2);
  EXPECT_EQ(l.w.key("UnlockLevels"), 2) << "raised once, not twice";
  EXPECT_EQ(l.w.count_logged("CL 1 ULL 1"), 1);
  EXPECT_EQ(l.w.analytics.events().size(), 1u);
}

// The level cap as the result writes show it: completing the highest open level opens the next and plays it
// next, up to level 15, and completing level 15 changes neither key (the next button replays it).
TEST(LevelResults, CompletingALevelAdvancesUpToTheFifteenthAndNoFurther) {
  struct Row {
    int level, unlocked, next_level, next_unlocked;
  };
  // Level 14 comes twice: as the highest open level it opens 15, and as a replay with 15 already
  // open it only moves the next level on. Level 15 has no successor, so both its values stay.
  for (const Row& r : {Row{13, 13, 14, 14}, Row{14, 14, 15, 15}, Row{14, 15, 15, 15}, Row{15, 15, 15, 15}}) {
    // Both numbers go into the name because level 14 alone would name two worlds. The temporary
    // string lives to the end of this declaration, long enough for the constructor to copy it.
    Level l(("cap_" + std::to_string(r.level) + "_" + std::to_string(r.unlocked)).c_str());
    l.w.store.write_int("UnlockLevels", r.unlocked);
    ASSERT_TRUE(l.w.start_level(r.level));
    l.w.frames(2);
    UIManager::instance->OnComplete();
    EXPECT_TRUE(l.w.active("Canvas/CompleteDg")) << r.level;
    EXPECT_EQ(l.w.key("LevelNumber"), r.next_level) << "level " << r.level << " of " << r.unlocked;
    EXPECT_EQ(l.w.key("UnlockLevels"), r.next_unlocked) << "level " << r.level << " of " << r.unlocked;
  }
}

// The cut-scene objects stay while their times, the dialog texts and both end lists are emptied.
// Each missing element then counts as no wait or no text, so the chain keeps moving and the log
// names the list and the index.
TEST(LevelData, AChainLongerThanItsListsStillReachesTheResult) {
  Level l("short_data");
  ASSERT_TRUE(l.w.start_level(2));
  auto* stats = l.object("Levels/Level2").find_component<LevelStats>();
  stats->CutScenesTime.clear();
  stats->inLevelsObjectives.clear();
  stats->EndLevelCutScenes.clear();
  stats->EndLevelCutScenesTime.clear();
  ASSERT_TRUE(l.w.until_active("Canvas/MissionBox/OkBtn", 200));
  ASSERT_TRUE(l.w.press("Canvas/MissionBox/OkBtn"));
  ASSERT_TRUE(l.w.until_active(kParkingBtn, 50));
  ASSERT_TRUE(l.w.press(kParkingBtn));
  ASSERT_TRUE(l.w.until_active("Canvas/ObjectiveDg/OkBtn", 600));
  EXPECT_TRUE(l.w.logged("LevelStats CutScenesTime has no element 0; counted as none"));
  EXPECT_TRUE(l.w.logged("LevelStats inLevelsObjectives has no element 0; counted as none"));
  ASSERT_TRUE(l.w.press("Canvas/ObjectiveDg/OkBtn"));
  ASSERT_TRUE(l.w.until_active(kParkingBtn, 50));
  ASSERT_TRUE(l.w.press(kParkingBtn));
  ASSERT_TRUE(l.w.until_active("Canvas/CompleteDg", 300));
  EXPECT_TRUE(l.w.logged("LevelStats EndLevelCutScenes has no element 0; counted as none"));
  EXPECT_TRUE(l.w.logged("LevelStats EndLevelCutScenesTime has no element 0; counted as none"));
}

TEST(LevelData, ValidationNamesTheLevelAndTheShortList) {
  // No GameplayWorld is built here, so the component types have to be registered by hand before a
  // scene can be checked.
  test::register_gameplay_test_components();
  EXPECT_TRUE(check_level_data(test::asset_root() + "/scenes/tests/gameplay_fixture.json", test::asset_root()).empty());

  const testsupport::ScratchDir scratch("short-level");
  ASSERT_FALSE(scratch.path().empty());
  const std::string file = (scratch / "short_level.json").string();
  // The stream is a temporary that closes at the end of this statement, so the file is complete
  // before it is checked. Three objectives need two cut-scenes, one between each pair, and only
  // one is given; the one animScene entry needs one scenesTime and has none. The other lists are
  // long enough, which leaves exactly two errors.
  std::ofstream(file) << R"({"name": "GamePlay", "objects": [{"name": "Levels", "children": [
      {"name": "Level1", "active": false, "components": [{"type": "LevelStats",
        "objectives": ["Levels/Level1/A", "Levels/Level1/B", "Levels/Level1/C"],
        "spawnPoints": ["Levels/Level1/A"], "animScene": ["Levels/Level1/A"],
        "CutScenes": ["Levels/Level1/A"], "CutScenesTime": [1, 1], "inLevelsObjectives": ["one", "two"],
        "EndLevelCutScenes": ["Levels/Level1/C"], "EndLevelCutScenesTime": [1]}],
       "children": [{"name": "A"}, {"name": "B"}, {"name": "C"}]}]}]})";
  auto errors = check_level_data(file, test::asset_root());
  ASSERT_EQ(errors.size(), 2u);
  // The message starts with the file and the level's path, so whoever edits the data can find the
  // place.
  EXPECT_NE(errors[0].find(file + ": level Levels/Level1: LevelStats scenesTime has 0 entries, needs 1"),
            std::string::npos)
      << errors[0];
  EXPECT_NE(errors[1].find("CutScenes has 1 entries, needs 2"), std::string::npos) << errors[1];
}

// Several objectives without cut-scenes can still be played, so this is a warning and not an
// error. The caller gets warnings only by passing a list for them.
TEST(LevelData, ValidationWarnsOfSeveralObjectivesWithoutCutScenes) {
  test::register_gameplay_test_components();
  std::vector<std::string> warnings;
  EXPECT_TRUE(check_level_data(test::asset_root() + "/scenes/tests/gameplay_fixture.json", test::asset_root(),
                               &warnings)
                  .empty());
  // The streamed text is evaluated only when the check fails, so front() is not called on an empty
  // list.
  EXPECT_TRUE(warnings.empty()) << warnings.front();
  const testsupport::ScratchDir scratch("no-cuts-level");
  ASSERT_FALSE(scratch.path().empty());
  const std::string file = (scratch / "no_cuts_level.json").string();
  // Level 1 has two objectives and must be warned about, while Level 2 has one and must not, so
  // the count below also shows that the check looks at each level by itself.
  std::ofstream(file) << R"({"name": "GamePlay", "objects": [{"name": "Levels", "children": [
      {"name": "Level1", "active": false, "components": [{"type": "LevelStats",
        "objectives": ["Levels/Level1/A", "Levels/Level1/B"], "spawnPoints": ["Levels/Level1/A"]}],
       "children": [{"name": "A"}, {"name": "B"}]},
      {"name": "Level2", "active": false, "components": [{"type": "LevelStats",
        "objectives": ["Levels/Level2/A"], "spawnPoints": ["Levels/Level2/A"]}],
       "children": [{"name": "A"}]}]}]})";
  auto errors = check_level_data(file, test::asset_root(), &warnings);
  EXPECT_TRUE(errors.empty()) << "it plays";
  ASSERT_EQ(warnings.size(), 1u) << "one objective without cut-scenes is the usual single stop";
  EXPECT_NE(
      warnings[0].find(file + ": warning: level Levels/Level1: LevelStats has 2 objectives and no CutScenes"),
      std::string::npos)
      << warnings[0];
}

}  // namespace

namespace {

// Passengers board after objectives 1 and 3 and leave after 2 and 4, except that in level 11 they stay after 2.
TEST(ObjectiveChain, PassengersBoardAndLeaveAfterTheCutScenes) {
  struct Case {
    int level;
    bool visible_after[4];
  };
  // The entry at n - 1 tells whether the figures show after objective n. Level 11 differs only in
  // the second entry, where the passengers stay on.
  const Case cases[] = {{2, {true, false, true, false}}, {11, {true, true, true, false}}};
  for (const Case& c : cases) {
    Level l("passengers");
    ASSERT_TRUE(l.w.start_level(c.level));
    const std::string level_path = "Levels/Level" + std::to_string(c.level);
    auto* stats = l.object(level_path).find_component<LevelStats>();
    // Makes a switched-off object owned by the world, so it becomes active only if the chain turns
    // it on.
    auto made = [&](const std::string& name) {
      engine::SceneObject& o = l.w.world->create_object(name);
      o.set_active(false);
      return engine::Ref<engine::SceneObject>(&o);
    };
    stats->objectives.clear();
    stats->CutScenes.clear();
    // Five objectives with four cut-scenes between them give four boarding or leaving points, and
    // the last objective leads to the end cut-scene.
    for (int i = 0; i < 5; ++i) stats->objectives.push_back(made("Objective" + std::to_string(i)));
    for (int i = 0; i < 4; ++i) stats->CutScenes.push_back(made("Cut" + std::to_string(i)));
    stats->CutScenesTime = {0.1f, 0.1f, 0.1f, 0.1f};
    stats->inLevelsObjectives = {"a", "b", "c", "d"};
    stats->EndLevelCutScenes = {made("EndCut")};
    stats->EndLevelCutScenesTime = {0.1f};
    // The lists are replaced before these frames, so set-up works on the new objectives.
    l.w.frames(2);
    for (int n = 1; n <= 4; ++n) {
      // Steps the chain directly, without a parking fill, as only the order of the steps matters
      // here.
      l.manager().UpdateObjectiveWithAnim();
      EXPECT_TRUE(l.w.active("Cut" + std::to_string(n - 1))) << c.level << " cut-scene " << n;
      EXPECT_TRUE(l.w.active("Objective" + std::to_string(n - 1)) == false);
      // 10 frames are 0.2 s, past the 0.1 s that each cut-scene lasts.
      l.w.frames(10);
      EXPECT_FALSE(l.w.active("Cut" + std::to_string(n - 1)));
      EXPECT_TRUE(l.w.active("Objective" + std::to_string(n))) << "the next objective is active";
      EXPECT_EQ(l.w.active("Passengers/Figures"), c.visible_after[n - 1]) << "level " << c.level << ", after " << n;
    }
    // The fifth call finds no cut-scene left to play and goes on to the end of the level.
    l.manager().UpdateObjectiveWithAnim();
    EXPECT_TRUE(l.w.active("EndCut"));
    EXPECT_TRUE(l.w.active("Objective4")) << "the last objective stays active";
    EXPECT_TRUE(l.w.until_active("Canvas/CompleteDg", 20));
  }
}

}  // namespace

namespace {

// This chain advances by the counter in LevelStats, not by the manager's objectiveCount, and plays
// no cut-scene: one call switches the objective, boards the passengers, frees the cart and opens
// the dialog.
TEST(ObjectiveChain, TheLevelOneAlternativeChainStepsByItsCounter) {
  Level l("alternative_chain");
  ASSERT_TRUE(l.w.start_level(1));
  auto* stats = l.object("Levels/Level1").find_component<LevelStats>();
  engine::SceneObject& second = l.w.world->create_object("SecondObjective");
  second.set_active(false);
  // Level 1 has a single stop, so a second objective is needed for the first call to have
  // somewhere to go.
  stats->objectives.push_back(engine::Ref<engine::SceneObject>(&second));
  stats->inLevelsObjectives = {"Drive the shopper home."};
  engine::SceneObject& point = l.object("Levels/Level1/Parking1");
  point.add_component<pkg::NavigationMarker>();
  l.w.frames(2);
  // Puts the cart in the state a finished parking leaves it in, so that its release can be seen.
  l.object("ConfiguredVehicles/Cart_1").find_component<engine::RigidBody>()->set_kinematic(true);

  l.manager().OnUpdateObjectiveCount();
  EXPECT_EQ(stats->objCount, 1);
  EXPECT_FALSE(point.active_flag());
  EXPECT_TRUE(second.active_flag());
  EXPECT_EQ(l.manager().activeObjective.get(), &second);
  EXPECT_TRUE(l.w.active("Passengers/Figures"));
  EXPECT_FALSE(l.object("ConfiguredVehicles/Cart_1").find_component<engine::RigidBody>()->is_kinematic());
  EXPECT_TRUE(l.w.active("Canvas/ObjectiveDg"));
  EXPECT_EQ(l.w.text("Canvas/ObjectiveDg/ObjectiveDescText"), "Drive the shopper home.");
  // The marker is looked for a frame later, when its destruction has taken effect.
  l.w.frames(1);
  EXPECT_EQ(point.find_component<pkg::NavigationMarker>(), nullptr) << "the marker is destroyed";
  EXPECT_FALSE(l.w.active("Canvas/CompleteDg"));

  l.manager().OnUpdateObjectiveCount();
  EXPECT_TRUE(l.w.active("Canvas/CompleteDg")) << "the second step completes level 1";
}

// Two calls would complete level 1. In level 3 they only raise the counter to 2: the first stop
// stays active and no result opens.
TEST(ObjectiveChain, TheAlternativeChainOnlyCountsInOtherLevels) {
  Level l("alternative_other");
  ASSERT_TRUE(l.w.start_level(3));
  l.w.frames(2);
  l.manager().OnUpdateObjectiveCount();
  l.manager().OnUpdateObjectiveCount();
  EXPECT_EQ(l.object("Levels/Level3").find_component<LevelStats>()->objCount, 2);
  EXPECT_TRUE(l.w.active("Levels/Level3/Parking1"));
  EXPECT_FALSE(l.w.active("Canvas/CompleteDg"));
}

}  // namespace
