// The shopper wait countdowns: text, slider and fill modes, their log lines, the fill-up wait and the
// minutes:seconds counter, each with the cases that used to hang or run twice beside the normal ones.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "engine/ui/slider.h"
#include "engine/ui/text.h"
#include "engine/ui/ui_image.h"
#include "game/gameplay/game_manager.h"
#include "game/gameplay/shopper_new_time.h"
#include "game/gameplay/shopper_time_wait_script.h"
#include "game/gameplay/shopper_wait_text.h"
#include "game/gameplay/time_counter.h"
#include "game/gameplay/time_handler.h"
#include "game/gameplay/ui_manager.h"
#include "tests/game/gameplay/gameplay_world.h"

namespace {

using namespace game;

// The frame length of most tests here. A quarter has an exact binary form, so four frames add up
// to one second without rounding error and a one-second tick falls on a known frame.
constexpr double kQuarter = 0.25;

// A UIManager with its time-up dialog and shopper wait indicator, and a bare GameManager that counts the
// objectives completed.
struct WaitWorld {
  test::GameplayWorld w{"shopper_wait"};
  UIManager* ui = nullptr;
  GameManager* manager = nullptr;
  engine::SceneObject* times_up = nullptr;
  engine::SceneObject* checker = nullptr;
  engine::UiImage* checker_fill = nullptr;

  WaitWorld() {
    engine::World& world = *w.world;
    times_up = &world.create_object("TimesUpDg");
    times_up->set_active(false);
    checker = &world.create_object("TimeCheckerImg");
    engine::SceneObject& fill = world.create_object("Fill");
    fill.set_parent(checker);
    checker_fill = &fill.add_component<engine::UiImage>();
    checker->set_active(false);
    engine::SceneObject& ui_object = world.create_object("UIManager");
    // Inactive while its references are set, so UIManager wakes with the dialog and the indicator
    // in place.
    ui_object.set_active(false);
    ui = &ui_object.add_component<UIManager>();
    ui->TimesUpDg = times_up;
    ui->TimeCheckerImg = checker;
    ui_object.set_active(true);
    manager = &world.create_object("GameManager").add_component<GameManager>();
  }
  // A new inactive object under the indicator carrying T; activate it to start the wait.
  template <class T>
  T& add(const char* name, engine::SceneObject* parent = nullptr) {
    // Without a parent the object stays at the top level. It is left inactive so that a test can
    // fill in the fields of T first; text, slider and image objects have to be switched on by the
    // test as well.
    engine::SceneObject& o = w.world->create_object(name);
    if (parent) o.set_parent(parent);
    o.set_active(false);
    return o.add_component<T>();
  }
  void seconds(double s) {
    // Rounds to whole frames: 1.25 seconds gives 5 ticks, 0.75 gives 3, and zero gives none.
    // Amounts should be multiples of a quarter, or the time that passes differs from the time
    // asked for.
    for (int i = static_cast<int>(std::lround(s / kQuarter)); i > 0; --i) w.world->tick(kQuarter);
  }
};

// Whole minutes are split off at 60, so 90 gives 1 and 30. The running text marks zero with a dot
// where the start text keeps the colon, which lets the tests below tell a finished count from a
// fresh one.
TEST(ShopperWaitText, FormatsMinutesAndSecondsAndZeroAsADotted) {
  EXPECT_EQ(shopper_wait_start_text(90.0f), "01:30");
  EXPECT_EQ(shopper_wait_start_text(0.0f), "00:00") << "the start value is never dotted";
  EXPECT_EQ(shopper_wait_text(89.0f), "01:29");
  EXPECT_EQ(shopper_wait_text(600.0f), "10:00");
  EXPECT_EQ(shopper_wait_text(9.0f), "00:09");
  EXPECT_EQ(shopper_wait_text(0.0f), "00.00");
}

TEST(ShopperTimeWait, TextModeShowsTheCountAndTimesUpOneTickAfterZero) {
  WaitWorld ww;
  auto& text = ww.add<engine::Text>("Text");
  auto& wait = ww.add<ShopperTimeWaitScript>("Wait");
  text.object().set_active(true);
  wait.timeText = &text;
  wait.timer = 90.0f;
  wait.object().set_active(true);
  EXPECT_EQ(text.text(), "01:30");
  ww.seconds(5);
  EXPECT_EQ(text.text(), "01:30") << "nothing counts before StartTimer";
  wait.StartTimer();
  ww.seconds(1);
  EXPECT_EQ(text.text(), "01:29");
  // 1 + 89 = 90 ticks since the start bring the count from 90 to zero. Zero stays on show for a
  // full second before the next tick raises the dialog.
  ww.seconds(89);
  EXPECT_EQ(text.text(), "00.00");
  EXPECT_FALSE(ww.times_up->active_flag());
  ww.seconds(1);
  EXPECT_TRUE(ww.times_up->active_flag()) << "time-up on the 91st tick";
  EXPECT_EQ(ww.w.count_logged("TimeHandlerFail"), 1);
  ww.seconds(3);
  EXPECT_EQ(ww.w.count_logged("TimeHandlerFail"), 1) << "the repetition is cancelled";
}

TEST(ShopperTimeWait, SliderModeStartsFullAndTimesUpOnTick31) {
  WaitWorld ww;
  auto& slider = ww.add<engine::Slider>("Slider");
  slider.object().set_active(true);
  auto& wait = ww.add<ShopperTimeWaitScript>("Wait");
  wait.SelectType = TypeOfTimeBar::SliderBar;
  wait.sliderBar = &slider;
  wait.timer = 30.0f;
  wait.object().set_active(true);
  EXPECT_EQ(slider.max_value(), 30.0f);
  EXPECT_EQ(slider.value(), 30.0f);
  wait.StartTimer();
  ww.seconds(30);
  EXPECT_EQ(slider.value(), 0.0f);
  EXPECT_FALSE(ww.times_up->active_flag());
  ww.seconds(1);
  EXPECT_TRUE(ww.times_up->active_flag());
  EXPECT_TRUE(ww.w.logged("TimesUpSliderFail"));
}

TEST(ShopperTimeWait, FillModeWithValueOneCompletesOnTheFirstTickAndHidesTheIndicator) {
  WaitWorld ww;
  auto& image = ww.add<engine::UiImage>("Image");
  image.object().set_active(true);
  auto& wait = ww.add<ShopperTimeWaitScript>("Wait", ww.checker);
  wait.SelectType = TypeOfTimeBar::FillerImage;
  wait.TimerImageToFill = &image;
  // The count starts at 1 - 1/timer, here 1 - 1/1 = 0, so the first tick finds it already at the
  // end.
  wait.timer = 1.0f;
  // The wait's own flag is on, but its parent is still hidden; showing the indicator on the next
  // line is what makes it active.
  wait.object().set_active(true);
  ww.checker->set_active(true);
  ww.checker_fill->set_fill(0.7f);
  EXPECT_EQ(image.fill(), 0.0f);
  wait.StartTimer();
  ww.seconds(1);
  EXPECT_EQ(ww.manager->objectiveCount, 1);
  EXPECT_FALSE(ww.checker->active_flag());
  EXPECT_EQ(ww.checker_fill->fill(), 0.0f);
  EXPECT_TRUE(ww.w.logged("TimesUpFillerImgFail"));
  EXPECT_FALSE(ww.times_up->active_flag()) << "the fill mode completes, it never times up";
}

TEST(ShopperTimeWait, AWaitThatNeverReachesExactlyZeroStillEnds) {
  struct Case {
    float timer;
    int ends_on_tick;
    const char* why;
  };
  // The fractional case goes 2.5, 1.5, 0.5, 0 and ends on the tick after, the fourth. A test for
  // exactly zero would not match a negative value, and NaN equals nothing, so such timers need
  // another way to end on the first tick.
  const Case cases[] = {
      {3.0f, 4, "whole values: zero shown on tick 3, ends on tick 4"},
      {2.5f, 4, "fractional: counted to 0, never below"},
      {-1.0f, 1, "negative: already run out"},
      {0.0f, 1, "zero: already run out"},
      {std::numeric_limits<float>::quiet_NaN(), 1, "not a number"},
  };
  for (const Case& c : cases) {
    WaitWorld ww;
    auto& text = ww.add<engine::Text>("Text");
    text.object().set_active(true);
    auto& wait = ww.add<ShopperTimeWaitScript>("Wait");
    wait.timeText = &text;
    wait.timer = c.timer;
    wait.object().set_active(true);
    wait.StartTimer();
    // For the cases that end on tick 1 this runs no frames, so the next check shows that
    // StartTimer alone does not raise the dialog.
    ww.seconds(c.ends_on_tick - 1);
    EXPECT_FALSE(ww.times_up->active_flag()) << c.why;
    ww.seconds(1);
    EXPECT_TRUE(ww.times_up->active_flag()) << c.why;
    EXPECT_EQ(text.text().find('-'), std::string::npos) << c.why << ": " << text.text();
  }
}

TEST(ShopperTimeWait, EveryShoppingStopThatReusesTheIndicatorWaitsTheSceneValue) {
  WaitWorld ww;
  auto& image = ww.add<engine::UiImage>("Image");
  image.object().set_active(true);
  auto& wait = ww.add<ShopperTimeWaitScript>("Wait", ww.checker);
  wait.SelectType = TypeOfTimeBar::FillerImage;
  wait.TimerImageToFill = &image;
  wait.timer = 0.5f;  // 1 - 1/0.5 = -1: the count starts below zero and the first tick ends it
  // With isStart set the wait starts by itself when it becomes active, so no StartTimer call is
  // made.
  wait.isStart = true;
  wait.object().set_active(true);
  for (int stop = 1; stop <= 2; ++stop) {
    // The first stop ends with the indicator hidden, so this shows it again and wakes the child
    // wait. The second pass would fail if the first had used up the timer or left the wait
    // finished.
    ww.checker->set_active(true);
    ww.seconds(1);
    EXPECT_EQ(ww.manager->objectiveCount, stop) << "shopping stop " << stop;
    EXPECT_FALSE(ww.checker->active_flag()) << "shopping stop " << stop;
  }
}

TEST(TimeHandler, CountsLikeTheTextAndSliderModes) {
  {
  // The inner block ends this world before the slider's world is built, so the two never exist
  // together.
  WaitWorld ww;
  auto& text = ww.add<engine::Text>("Text");
  text.object().set_active(true);
  auto& handler = ww.add<TimeHandler>("Handler");
  handler.timeText = &text;
  handler.timer = 2.0f;
  handler.object().set_active(true);
  EXPECT_EQ(text.text(), "00:02");
  handler.StartTimer();
  ww.seconds(2);
  EXPECT_EQ(text.text(), "00.00");
  ww.seconds(1);
  EXPECT_TRUE(ww.times_up->active_flag());
  EXPECT_TRUE(ww.w.logged("TimeHandlerFail"));
  }

  WaitWorld slider_world;
  auto& slider = slider_world.add<engine::Slider>("Slider");
  slider.object().set_active(true);
  auto& by_slider = slider_world.add<TimeHandler>("Handler");
  by_slider.SelectType = TimeHandler::TypeOfTimeBar::SliderBar;
  by_slider.sliderBar = &slider;
  by_slider.timer = 1.0f;
  by_slider.isStart = true;
  by_slider.object().set_active(true);
  slider_world.seconds(2);
  EXPECT_TRUE(slider_world.times_up->active_flag());
  EXPECT_TRUE(slider_world.w.logged("TimesUpSliderFail"));
}

TEST(ShopperNewTime, FillsAQuarterATickAndCompletesOnTickFive) {
  WaitWorld ww;
  auto& image = ww.add<engine::UiImage>("Image");
  image.object().set_active(true);
  image.set_fill(0.0f);
  auto& wait = ww.add<ShopperNewTime>("Wait", ww.checker);
  wait.FillerTimeImg = &image;
  wait.object().set_active(true);
  ww.checker->set_active(true);
  ww.w.world->tick(kQuarter);  // the first frame schedules the ticks
  const float expected[] = {0.25f, 0.5f, 0.75f, 1.0f};
  for (float fill : expected) {
    ww.seconds(1);
    EXPECT_FLOAT_EQ(image.fill(), fill);
  }
  EXPECT_EQ(ww.manager->objectiveCount, 0);
  ww.seconds(1);
  EXPECT_EQ(ww.manager->objectiveCount, 1);
  EXPECT_EQ(image.fill(), 0.0f);
  EXPECT_FALSE(ww.checker->active_flag());

  // A second shopping stop shows the indicator again: the wait starts again and finishes too.
  ww.checker->set_active(true);
  // Completion set the fill back to 0, so this round again needs four ticks to fill and a fifth to
  // complete.
  ww.seconds(5);
  EXPECT_EQ(ww.manager->objectiveCount, 2);
  EXPECT_FALSE(ww.checker->active_flag());
  ww.seconds(5);
  EXPECT_EQ(ww.manager->objectiveCount, 2) << "nothing ticks while it is hidden";
}

TEST(ShopperNewTime, AFullImageCompletesOnTheFirstTick) {
  WaitWorld ww;
  auto& image = ww.add<engine::UiImage>("Image");
  image.object().set_active(true);
  image.set_fill(1.0f);
  auto& wait = ww.add<ShopperNewTime>("Wait", ww.checker);
  wait.FillerTimeImg = &image;
  wait.object().set_active(true);
  ww.checker->set_active(true);
  ww.w.world->tick(kQuarter);
  ww.seconds(1);
  EXPECT_EQ(ww.manager->objectiveCount, 1);
}

struct CounterCase {
  float minutes, seconds;
  const char* shown_at_start;
};

TEST(TimeCounter, ShowsMinutesWithoutALeadingZeroAndSecondsWithOne) {
  const CounterCase cases[] = {{2, 5, "2:05"}, {0, 9, "0:09"}, {1, 45, "1:45"}, {10, 0, "10:00"}};
  for (const auto& c : cases) {
    WaitWorld ww;
    auto& text = ww.add<engine::Text>("Text");
    text.object().set_active(true);
    auto& counter = ww.add<TimeCounter>("Counter");
    counter.TimerText = &text;
    counter.Minutes = c.minutes;
    counter.Seconds = c.seconds;
    counter.object().set_active(true);
    // One frame of a quarter second is too short for a countdown step, so the text still shows the
    // start value.
    ww.w.world->tick(kQuarter);
    EXPECT_EQ(text.text(), c.shown_at_start);
  }
}

TEST(TimeCounter, FromOneMinuteTimesUpSixtySecondsLater) {
  WaitWorld ww;
  auto& text = ww.add<engine::Text>("Text");
  text.object().set_active(true);
  auto& counter = ww.add<TimeCounter>("Counter");
  counter.TimerText = &text;
  counter.Minutes = 1;
  counter.Seconds = 0;
  counter.object().set_active(true);
  ww.seconds(1.25);  // the text follows on the frame after each step
  EXPECT_EQ(text.text(), "0:59");
  // Ends at 59.25 seconds: 59 steps are done and the extra quarter has let the text catch up, so
  // one second is left.
  ww.seconds(58);
  EXPECT_EQ(text.text(), "0:01");
  EXPECT_FALSE(ww.times_up->active_flag());
  // Reaches 60.0 exactly. The dialog comes with the last step, while the text needs the one more
  // frame ticked below.
  ww.seconds(0.75);
  EXPECT_TRUE(ww.times_up->active_flag()) << "sixty seconds after it was enabled";
  ww.w.world->tick(kQuarter);
  EXPECT_EQ(text.text(), "0:00");
}

// One-second steps that keep what each frame overshot: a minute times up sixty seconds after the counter was
// enabled, to the frame, at 30 and 60 frames a second alike.
TEST(TimeCounter, AMinuteTimesUpOnTheFrameSixtySecondsLaterAtThirtyAndSixtyFramesASecond) {
  for (int fps : {30, 60}) {
    SCOPED_TRACE(std::to_string(fps) + " fps");
    WaitWorld ww;
    engine::World& world = *ww.w.world;
    // Seven frames first, so the counter is enabled away from time zero and must count from its
    // own start.
    for (int i = 0; i < 7; ++i) world.tick(1.0 / fps);
    auto& counter = ww.add<TimeCounter>("Counter");
    counter.Minutes = 1;
    counter.Seconds = 0;
    counter.object().set_active(true);
    const double enabled_at = world.clock().time;
    // Capped at 61 seconds of frames. Losing a single frame per step at 30 fps would add up to
    // 60/30 = 2 seconds and overrun the cap.
    for (int i = 0; i < 61 * fps && !ww.times_up->active_flag(); ++i) world.tick(1.0 / fps);
    ASSERT_TRUE(ww.times_up->active_flag());
    // The tolerance is far below one frame (1/60 second), so a time-up one frame early or late
    // fails; it leaves room for just the rounding of 1/fps.
    EXPECT_NEAR(world.clock().time - enabled_at, 60.0, 1e-9);
  }
}

TEST(TimeCounter, NeverSetsTheTimeScaleSoPauseHolds) {
  WaitWorld ww;
  auto& counter = ww.add<TimeCounter>("Counter");
  counter.Minutes = 1;
  counter.object().set_active(true);
  // OnPause brings the time scale to 0. The ticks that follow still run frames, so a counter that
  // wrote the scale itself would undo the pause.
  ww.ui->OnPause();
  ww.seconds(3);
  EXPECT_EQ(ww.w.world->clock().time_scale, 0.0);
  EXPECT_EQ(counter.Minutes, 1.0f) << "the counter waits game time";
}

TEST(TimeCounter, AtOrBelowZeroItEndsShowingZeroWithoutTimeUp) {
  struct Case {
    float minutes, seconds;
    void (TimeCounter::*control)();
    const char* why;
  };
  // A null control leaves the counter alone after it is enabled. Taking a minute from 0:20 gives
  // 20 - 60 = -40 seconds, which must end at zero and not show a negative time.
  const Case cases[] = {
      {0, 0, nullptr, "enabled at 0:00"},
      {2, 30, &TimeCounter::StopTimer, "stopped"},
      {0, 20, &TimeCounter::MinusMinute, "a minute taken from 0:20"},
      {0, 0, &TimeCounter::MinusSeconds, "a second taken from 0:00"},
  };
  for (const Case& c : cases) {
    WaitWorld ww;
    auto& text = ww.add<engine::Text>("Text");
    text.object().set_active(true);
    auto& counter = ww.add<TimeCounter>("Counter");
    counter.TimerText = &text;
    counter.Minutes = c.minutes;
    counter.Seconds = c.seconds;
    counter.object().set_active(true);
    if (c.control) (counter.*c.control)();
    ww.seconds(5);
    EXPECT_FALSE(ww.times_up->active_flag()) << c.why;
    EXPECT_EQ(text.text(), "0:00") << c.why;
  }

}

TEST(TimeCounter, OneSecondLeftTimesUpOnTheNextTick) {
  WaitWorld ww;
  auto& counter = ww.add<TimeCounter>("Counter");
  // Minutes is left at its default. Counting down to zero raises the dialog, unlike starting at
  // zero or being brought there by a control.
  counter.Seconds = 1;
  counter.object().set_active(true);
  ww.seconds(1);
  EXPECT_TRUE(ww.times_up->active_flag());
}

}  // namespace
