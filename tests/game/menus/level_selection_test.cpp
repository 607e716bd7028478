// The level selection scene: which levels open from "UnlockLevels", starting a level, and the scrolling
// panel with its arrows and scroll view.
#include <gtest/gtest.h>

#include <random>

#include "engine/ui/text.h"
#include "engine/ui/ui_rect.h"
#include "game/menus/level_loader.h"
#include "game/menus/level_selection_controller_script.h"
#include "tests/game/menus/menu_world.h"

namespace {

using game::LevelSelectionControllerScript;

// Drives the level selection controller at three depths: the whole scene through saved keys and
// button presses, a bare panel for the arrow arithmetic, and the scene's scroll view under random
// presses. The tests reach the controller through its static instance, so a world holding one must
// exist before this is called. Starts and panel movements are spread over time, which is why the
// tests step frames or wait between a press and its result.
LevelSelectionControllerScript& controller() { return *LevelSelectionControllerScript::instance; }

std::string level_path(int no) { return "Canvas/ScrollView/Levels/Level_" + std::to_string(no); }

struct UnlockRow {
  int saved;  // -1: never saved
  int open;   // levels 1..open start when pressed
  int saved_after;
};

TEST(LevelSelection, SavedUnlocksDecideWhichLevelsStart) {
  // A missing key and a saved 0 both become 1, so level 1 opens. A saved -3 is left as it is and
  // opens nothing, which shows that the repair covers just those two cases.
  const UnlockRow rows[] = {{-1, 1, 1}, {0, 1, 1}, {1, 1, 1}, {14, 14, 14}, {15, 15, 15}, {-3, 0, -3}};
  for (const UnlockRow& row : rows) {
    SCOPED_TRACE("UnlockLevels " + std::to_string(row.saved));
    test::MenuWorld w("levels_unlock");
    // -1 stands for a missing key here, so it is not written; -3 really is saved.
    if (row.saved >= -3 && row.saved != -1) w.set_key("UnlockLevels", row.saved);
    w.load("LevelSelection");
    w.frames(2);
    EXPECT_EQ(w.key("UnlockLevels"), row.saved_after);
    EXPECT_EQ(w.logged("no = 1"), row.saved <= 0 && row.saved >= -1);
    EXPECT_TRUE(w.logged("UnlockLevelsFromLevelSelectn = " + std::to_string(row.saved_after)));
    for (int no = 1; no <= 15; ++no) {
      EXPECT_EQ(!controller().level_locked(no), no <= row.open) << "level " << no;
      EXPECT_EQ(w.active(level_path(no) + "/Lock"), no > row.open) << "level " << no;
    }
    // The last open level starts; the first locked one does not.
    if (row.open < 15) {
      ASSERT_TRUE(w.press(level_path(row.open + 1)));
      // Half a second is well past the 0.1 s start delay, so a start that was merely late would
      // show up here.
      w.seconds(0.5);
      EXPECT_EQ(w.key("LevelNumber"), 0) << "a locked level never starts";
      EXPECT_FALSE(w.active("Canvas/LoadingScreen"));
    }
    if (row.open > 0) {
      ASSERT_TRUE(w.press(level_path(row.open)));
      EXPECT_EQ(w.key("LevelNumber"), 0) << "the start waits 0.1 s";
      // Stepping stops as soon as the number is saved, so that the loading screen is looked at
      // before GamePlay replaces the scene.
      for (int i = 0; i < 30 && w.key("LevelNumber") != row.open; ++i) w.frames(1);
      EXPECT_EQ(w.key("LevelNumber"), row.open);
      EXPECT_TRUE(w.active("Canvas/LoadingScreen")) << "GamePlay loads through the loader";
    }
  }
}

TEST(LevelSelection, ShowsTheBalanceAndAsksForABannerThenAnInterstitialOnPlay) {
  test::MenuWorld w("levels_open");
  w.set_key("GameEconomy", 4321);
  w.load("LevelSelection");
  ASSERT_TRUE(w.wait_for_interstitial());
  EXPECT_EQ(w.find("Canvas/CoinBar/CoinText")->find_component<engine::Text>()->text(), "4321");
  EXPECT_EQ(w.count("create", "banner"), 1);
  // Compared with a count taken beforehand, so that any earlier interstitial does not matter.
  const int shown = w.count("show", "interstitial");
  controller().OnPlay();
  EXPECT_EQ(w.count("show", "interstitial"), shown + 1) << "asked for even with no level chosen";
  EXPECT_FALSE(w.active("Canvas/LoadingScreen")) << "nothing chosen: nothing loads";
  EXPECT_EQ(w.key("LevelNumber"), 0);
}

TEST(LevelSelection, TwoQuickChoicesBothStartTheLastOne) {
  test::MenuWorld w("levels_twice");
  w.set_key("UnlockLevels", 5);
  w.load("LevelSelection");
  w.frames(2);
  ASSERT_TRUE(w.press(level_path(2)));
  // Two frames are shorter than the start delay, so the first start is still pending when level 4
  // is chosen. Both read the shared last choice, which is why 4 is saved and not 2.
  w.frames(2);
  ASSERT_TRUE(w.press(level_path(4)));
  EXPECT_EQ(controller().lastno, 4);
  w.seconds(0.3);
  EXPECT_EQ(w.key("LevelNumber"), 4) << "both delayed starts save the level chosen last";
  EXPECT_EQ(w.world->scene_name(), "GamePlay");
}

TEST(LevelSelection, UnlockingTheNextLevelStopsAtFifteen) {
  test::MenuWorld w("levels_next");
  w.set_key("UnlockLevels", 14);
  w.load("LevelSelection");
  w.frames(2);
  ASSERT_TRUE(controller().level_locked(15));
  controller().unLockNectLevel();
  EXPECT_EQ(w.key("UnlockLevels"), 15);
  EXPECT_FALSE(controller().level_locked(15));
  // The second call starts from 15 and must not write 16, as there is no such level.
  controller().unLockNectLevel();
  EXPECT_EQ(w.key("UnlockLevels"), 15);
}

TEST(LevelSelection, BackLoadsVehicleSelectionTheBackKeyDoesNothing) {
  test::MenuWorld w("levels_back");
  w.load("LevelSelection");
  w.frames(2);
  w.world->input().press_back();
  w.frames(10);
  EXPECT_EQ(w.world->scene_name(), "LevelSelection");
  ASSERT_TRUE(w.press("Canvas/BackBtn"));
  EXPECT_TRUE(w.active("Canvas/LoadingScreen"));
  w.frames(10);
  EXPECT_EQ(w.world->scene_name(), "VehicleSelection");
}

// --- the arrows on a bare panel: the controller's own steps and bounds, with no scroll view to limit them

class BarePanel {
 public:
  // The panel is handed over before the first frame runs. The world is a member, so it is built
  // before this body and lives as long as the fixture.
  BarePanel() {
    auto& panel = w.world->create_object("Panel");
    rect = &panel.add_component<engine::UiRect>();
    auto& c = w.world->create_object("Controller").add_component<LevelSelectionControllerScript>();
    c.MainScrollScreen = &panel;
    w.frames(1);
  }
  float x() const { return rect->offset.x; }
  test::MenuWorld w{"levels_bare"};
  engine::UiRect* rect = nullptr;
};

struct Press {
  double at;   // seconds after the start
  char arrow;  // 'L' or 'R'
};
struct ArrowRow {
  const char* name;
  float start;
  std::vector<Press> presses;
  float end;  // once every movement is over
};

TEST(LevelSelectionArrows, MoveByTheStepWithTheirBoundTests) {
  // A step is 750 over 0.7 s. Each arrow tests one bound: left needs x <= 3885 and right needs x
  // >= -3885, so left still moves from -5000. A second press at 0.35 s finds the panel at -375 and
  // drops the rest of the first movement: another left ends at -375 - 750 = -1125, not -1500, and
  // a right ends at -375 + 750 = 375.
  const ArrowRow rows[] = {
      {"left moves towards negative x", 0, {{0, 'L'}}, -750},
      {"right moves towards positive x", 0, {{0, 'R'}}, 750},
      {"left works up to +3885", 3885, {{0, 'L'}}, 3135},
      {"left stops above +3885", 3885.5f, {{0, 'L'}}, 3885.5f},
      {"right works down to -3885", -3885, {{0, 'R'}}, -3135},
      {"right stops below -3885", -3886, {{0, 'R'}}, -3886},
      {"left is not stopped by its own direction", -5000, {{0, 'L'}}, -5750},
      {"right is not stopped by its own direction", 5000, {{0, 'R'}}, 5750},
      {"a press during a movement starts from where the panel is", 0, {{0, 'L'}, {0.35, 'L'}}, -1125},
      {"opposite press midway", 0, {{0, 'L'}, {0.35, 'R'}}, 375},
      {"presses after each other add up", 0, {{0, 'L'}, {1, 'L'}, {2, 'L'}}, -2250},
  };
  for (const ArrowRow& row : rows) {
    SCOPED_TRACE(row.name);
    BarePanel p;
    // The y value of 40 is there to show that the arrows leave the vertical offset alone.
    p.rect->offset = {row.start, 40.0f};
    double t = 0.0;
    for (const Press& press : row.presses) {
      // The small margin absorbs the rounding of the summed frame times, which could otherwise
      // delay a press by one frame.
      while (t + 1e-9 < press.at) {
        p.w.frames(1);
        t += test::kFrame;
      }
      if (press.arrow == 'L')
        controller().OnLeftArrowClick();
      else
        controller().OnRightArrowClick();
    }
    // More than twice the length of a movement, so the last one has ended whatever the press times
    // were.
    p.w.seconds(1.5);
    EXPECT_NEAR(p.x(), row.end, 0.01f);
    EXPECT_EQ(p.rect->offset.y, 40.0f);
  }
}

TEST(LevelSelectionArrows, TheMovementIsStraightAndTakesSevenTenthsOfASecond) {
  BarePanel p;
  controller().OnLeftArrowClick();
  EXPECT_EQ(p.x(), 0.0f) << "the first step leaves the panel where it is";
  double t = 0.0;
  float last = 0.0f;
  // Ends just short of 0.7 s, because the check that every frame moves the panel would fail once
  // it has arrived.
  while (t < 0.69) {
    p.w.frames(1);
    t += test::kFrame;
    EXPECT_LT(p.x(), last) << t;
    // The panel runs one frame behind the clock, as its first step does not move it. The tolerance
    // is one frame's travel plus 0.01, enough to catch easing: at 0.35 s of movement it must be
    // near -375.
    EXPECT_NEAR(p.x(), -750.0 * std::min(t - test::kFrame, 0.7) / 0.7, 750.0 * test::kFrame / 0.7 + 0.01)
        << t;
    last = p.x();
  }
  p.w.frames(3);
  EXPECT_EQ(p.x(), -750.0f) << "the end is exact";
}

// --- the scene's scroll view

bool in_view(test::MenuWorld& w, int no) {
  // Only the horizontal edges count, with half a unit of slack for rounding.
  const engine::UiBox view = engine::screen_rect(*w.find("Canvas/ScrollView"));
  const engine::UiBox button = engine::screen_rect(*w.find(level_path(no)));
  return button.min.x >= view.min.x - 0.5f && button.max().x <= view.max().x + 0.5f;
}

TEST(LevelSelectionScrollView, AfterAnyPressesEveryLevelCanBeScrolledIntoView) {
  test::MenuWorld w("levels_scroll");
  w.load("LevelSelection");
  w.frames(2);
  EXPECT_TRUE(in_view(w, 1));
  EXPECT_FALSE(in_view(w, 15));
  // The fixed seed gives the same presses on every run, so a failing round can be repeated.
  std::mt19937 random(7);
  for (int round = 0; round < 12; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    // A burst of presses, some while the panel is still moving.
    const int presses = 1 + static_cast<int>(random() % 12);
    for (int i = 0; i < presses; ++i) {
      // Two out of three presses go left on average, which pushes the panel towards the far end
      // and its limit.
      ASSERT_TRUE(w.press(random() % 3 ? "Canvas/LeftArrow" : "Canvas/RightArrow"));
      w.frames(static_cast<int>(random() % 50));
    }
    // Longer than the 0.7 s movement, so the positions are read with the panel at rest.
    w.seconds(0.8);
    const engine::UiBox view = engine::screen_rect(*w.find("Canvas/ScrollView"));
    int visible = 0;
    for (int no = 1; no <= 15; ++no) visible += in_view(w, no);
    EXPECT_GE(visible, 3) << "the panel never leaves the view";
    // Level 1 may not start right of the view's left edge, nor level 15 end left of its right
    // edge; either would leave an empty gap beside the buttons.
    EXPECT_LE(engine::screen_rect(*w.find(level_path(1))).min.x, view.min.x + 0.5f);
    EXPECT_GE(engine::screen_rect(*w.find(level_path(15))).max().x, view.max().x - 0.5f);
    // Each level is reached by pressing towards it.
    const int target = 1 + static_cast<int>(random() % 15);
    // The direction is worked out again on every try, so a step that overshoots is corrected by
    // the next. Eight tries bound the loop if the level cannot be reached.
    for (int tries = 0; tries < 8 && !in_view(w, target); ++tries) {
      // The left arrow brings in what lies to the right.
      const bool right_of_centre =
          engine::screen_rect(*w.find(level_path(target))).center().x > view.center().x;
      ASSERT_TRUE(w.press(right_of_centre ? "Canvas/LeftArrow" : "Canvas/RightArrow"));
      w.seconds(0.8);
    }
    EXPECT_TRUE(in_view(w, target)) << "level " << target;
  }
  // Both ends are tried last, since a limit set too tight would cut off the outermost levels
  // first.
  for (int no : {1, 15}) {
    for (int tries = 0; tries < 8 && !in_view(w, no); ++tries) {
      ASSERT_TRUE(w.press(no == 1 ? "Canvas/RightArrow" : "Canvas/LeftArrow"));
      w.seconds(0.8);
    }
    EXPECT_TRUE(in_view(w, no)) << "level " << no;
  }
}

}  // namespace
