// The level countdown: minutes:seconds text at its boundaries, time-up once below zero, game time only.
#include <gtest/gtest.h>

#include "engine/ui/slider.h"
#include "engine/ui/text.h"
#include "game/gameplay/timer.h"
#include "game/gameplay/ui_manager.h"
#include "tests/game/gameplay/gameplay_world.h"

namespace {

using game::Timer;
using game::UIManager;

struct CountdownWorld {
  test::GameplayWorld w{"countdown"};
  Timer* timer = nullptr;
  engine::Text* text = nullptr;
  engine::Slider* slider = nullptr;
  UIManager* ui = nullptr;
  engine::SceneObject* times_up = nullptr;

  CountdownWorld() {
    engine::World& world = *w.world;
    times_up = &world.create_object("TimesUpDg");
    times_up->set_active(false);
    engine::SceneObject& ui_object = world.create_object("UIManager");
    ui_object.set_active(false);
    ui = &ui_object.add_component<UIManager>();
    ui->TimesUpDg = times_up;
    ui_object.set_active(true);
    engine::SceneObject& holder = world.create_object("GameManager");
    text = &holder.add_component<engine::Text>();
    slider = &holder.add_component<engine::Slider>();
    timer = &holder.add_component<Timer>();
    timer->timerText = text;
    timer->timeSlider = slider;
  }
  void frame(double seconds) { w.world->tick(seconds); }
};

TEST(LevelCountdown, ShowsTwoDigitMinutesAndSecondsAtTheBoundaries) {
  struct Case {
    float before;  // time left before a frame of 0.25 s
    const char* shown;
  };
  const Case cases[] = {
      {600.25f, "10:00"}, {599.75f, "09:59"}, {61.25f, "01:01"}, {60.25f, "01:00"},
      {59.75f, "00:59"},  {0.75f, "00:00"},   {754.25f, "12:34"}, {247.25f, "04:07"},
  };
  for (const Case& c : cases) {
    CountdownWorld cw;
    cw.timer->StartTimer(c.before);
    cw.frame(0.25);
    EXPECT_EQ(cw.text->text(), c.shown) << c.before;
    EXPECT_FALSE(cw.timer->stop) << "still running with time left at " << c.before;
    EXPECT_EQ(cw.ui->result(), game::LevelResult::None);
  }
}

TEST(LevelCountdown, TimeUpComesOnceOnTheFirstFrameBelowZero) {
  CountdownWorld cw;
  cw.timer->StartTimer(0.7f);
  cw.frame(0.25);
  EXPECT_EQ(cw.text->text(), "00:00");
  EXPECT_FALSE(cw.times_up->active_flag()) << "0.45 s left still runs";
  cw.frame(0.25);
  EXPECT_FALSE(cw.times_up->active_flag()) << "0.2 s left still runs";
  cw.frame(0.25);  // frames are capped at 1/3 s, so this is the largest clean step below zero
  EXPECT_EQ(cw.text->text(), "00:00");
  EXPECT_NEAR(cw.timer->timeLeft, -0.05f, 1e-5);
  EXPECT_EQ(cw.slider->value(), 0.0f) << "the slider is handed -0.05 and keeps it within its range";
  EXPECT_TRUE(cw.timer->stop);
  EXPECT_TRUE(cw.times_up->active_flag());
  EXPECT_EQ(cw.ui->result(), game::LevelResult::TimeUp);
  const float left = cw.timer->timeLeft;
  cw.frame(0.25);
  EXPECT_EQ(cw.timer->timeLeft, left) << "a halted timer does nothing";
}

TEST(LevelCountdown, CountsGameTimeAndHaltsOnItsFlag) {
  CountdownWorld cw;
  cw.timer->StartTimer(120.0f);
  EXPECT_EQ(cw.slider->max_value(), 120.0f);
  cw.w.world->set_time_scale(0.0);
  cw.frame(0.25);
  EXPECT_EQ(cw.timer->timeLeft, 120.0f) << "a paused clock does not count down";
  cw.w.world->set_time_scale(1.0);
  cw.frame(0.25);
  EXPECT_EQ(cw.timer->timeLeft, 119.75f);
  cw.timer->stop = true;
  cw.frame(0.25);
  EXPECT_EQ(cw.timer->timeLeft, 119.75f);
  cw.timer->stop = false;
  cw.frame(0.25);
  EXPECT_EQ(cw.timer->timeLeft, 119.5f) << "clearing the flag resumes where it halted";
}

TEST(LevelCountdown, ClearingTheFlagOfAnUnstartedTimerRunsItFrom300) {
  CountdownWorld cw;
  EXPECT_TRUE(cw.timer->stop) << "a new timer is halted";
  cw.frame(0.25);
  EXPECT_EQ(cw.timer->timeLeft, 300.0f);
  cw.timer->stop = false;
  cw.frame(0.25);
  EXPECT_EQ(cw.text->text(), "04:59");
}

}  // namespace

namespace {

// A component that starts the timer earlier in a frame than the timer's own update, as a button press does.
class StartsTimerOnFrame : public engine::Component {
  MALLCART_COMPONENT(StartsTimerOnFrame)
 public:
  game::Timer* timer = nullptr;
  void on_physics_step() override {
    if (timer && timer->stop) timer->StartTimer(30.0f);
  }
};

TEST(LevelCountdown, AStartInsideAFrameCountsFromTheNextFrame) {
  CountdownWorld cw;
  engine::SceneObject& button = cw.w.world->create_object("Button");
  button.set_active(false);
  button.add_component<StartsTimerOnFrame>().timer = cw.timer;
  button.set_active(true);
  cw.frame(0.25);
  EXPECT_FLOAT_EQ(cw.timer->timeLeft, 30.0f) << "the frame of the start is not counted";
  cw.frame(0.25);
  EXPECT_FLOAT_EQ(cw.timer->timeLeft, 29.75f);
}

}  // namespace

namespace {

// A minute at 30 and 60 frames a second: 60 s is all gone after exactly 60 * fps frames, which still show
// 00:00 with nothing below zero; time-up comes on the next.
TEST(LevelCountdown, AMinuteRunsOutOnTheFirstFrameAfterSixtySecondsAtThirtyAndSixtyFramesASecond) {
  for (int fps : {30, 60}) {
    SCOPED_TRACE(std::to_string(fps) + " fps");
    CountdownWorld cw;
    cw.timer->StartTimer(60.0f);
    for (int i = 0; i < 60 * fps; ++i) cw.frame(1.0 / fps);
    EXPECT_FALSE(cw.times_up->active_flag());
    EXPECT_EQ(cw.timer->timeLeft, 0.0f);
    EXPECT_EQ(cw.text->text(), "00:00");
    cw.frame(1.0 / fps);
    EXPECT_TRUE(cw.times_up->active_flag());
  }
}

// A timer halted half way and resumed, or given more time from outside, counts on from what it shows.
TEST(LevelCountdown, TimeSetFromOutsideIsCountedFrom) {
  CountdownWorld cw;
  cw.timer->StartTimer(10.0f);
  for (int i = 0; i < 60; ++i) cw.frame(1.0 / 60);
  EXPECT_EQ(cw.timer->timeLeft, 9.0f);
  cw.timer->stop = true;
  cw.frame(1.0 / 60);
  cw.timer->timeLeft += 5.0f;
  cw.timer->stop = false;
  for (int i = 0; i < 120; ++i) cw.frame(1.0 / 60);
  EXPECT_EQ(cw.timer->timeLeft, 12.0f);
  EXPECT_EQ(cw.text->text(), "00:12");
}

}  // namespace
