// The main menu scene: coin balance, play, the store links and the quit dialog.
#include <gtest/gtest.h>

#include "engine/ui/text.h"
#include "game/menus/link_config.h"
#include "game/menus/main_menu_controller_script.h"
#include "tests/game/menus/menu_world.h"

namespace {

// Plays through the main menu by pressing its buttons and keys in a fresh world per test, and
// reads the outcome from the dialog, the device, the analytics and the ad counts. Most checks need
// a frame after loading, so that the controller has started; the clock is the exception. A last
// test walks the draw lists of three menu scenes to check text placement.
constexpr const char* kDialog = "Canvas/ExitDialogue";

std::string coin_text(test::MenuWorld& w) {
  return w.find("Canvas/CoinBar/CoinText")->find_component<engine::Text>()->text();
}

TEST(MainMenu, ShowsTheSavedBalanceAndAsksForABanner) {
  // -1 leaves the key unsaved; it must look the same as a saved 0.
  for (int balance : {-1, 0, 1250}) {
    test::MenuWorld w("main_menu_balance");
    if (balance >= 0) w.set_key("GameEconomy", balance);
    w.load("MainMenu");
    w.frames(2);
    EXPECT_EQ(coin_text(w), std::to_string(std::max(balance, 0))) << "a missing key shows 0";
    EXPECT_EQ(game::MainMenuControllerScript::instance->gameEconomy, std::max(balance, 0));
    EXPECT_EQ(w.count("create", "banner"), 1);
  }
}

TEST(MainMenu, EnteringFromAPausedGameRestartsTheClock) {
  test::MenuWorld w("main_menu_clock");
  // Stopped before the load, as a paused game would leave it; a scale still at 0 would keep timed
  // work in the menu from advancing.
  w.world->set_time_scale(0.0);
  w.load("MainMenu");
  EXPECT_EQ(w.world->clock().time_scale, 1.0) << "set when the controller is created, before any frame";
}

TEST(MainMenu, TheBackKeyAndTheQuitButtonOpenTheDialogOnlyNoClosesIt) {
  test::MenuWorld w("main_menu_quit");
  w.load("MainMenu");
  w.frames(2);
  EXPECT_FALSE(w.active(kDialog));
  w.world->input().press_back();
  w.frames(1);
  EXPECT_TRUE(w.active(kDialog));
  w.world->input().set_key(engine::Key::Escape, true);  // Escape is the desktop's back key
  w.frames(1);
  // The key is released and a frame is run, so that setting it again further down counts as a new
  // press.
  w.world->input().set_key(engine::Key::Escape, false);
  w.frames(1);
  EXPECT_TRUE(w.active(kDialog)) << "the back key never closes the dialog";
  ASSERT_TRUE(w.press("Canvas/ExitDialogue/Box/NoBtn"));
  EXPECT_FALSE(w.active(kDialog));
  w.world->input().set_key(engine::Key::Escape, true);
  w.frames(1);
  EXPECT_TRUE(w.active(kDialog)) << "Escape opens it too";
  ASSERT_TRUE(w.press("Canvas/ExitDialogue/Box/NoBtn"));
  ASSERT_TRUE(w.press("Canvas/Menu/QuitBtn"));
  EXPECT_TRUE(w.active(kDialog));
  // Opening the dialog must not quit by itself; the request may come from the Yes button alone.
  EXPECT_FALSE(w.device.quit_requested());
  ASSERT_TRUE(w.press("Canvas/ExitDialogue/Box/YesBtn"));
  EXPECT_TRUE(w.device.quit_requested());
}

TEST(MainMenu, PlaySendsTheEventLoadsVehicleSelectionBehindTheLoadingScreenAndAsksForAnInterstitial) {
  test::MenuWorld w("main_menu_play");
  w.load("MainMenu");
  ASSERT_TRUE(w.wait_for_interstitial());
  // Counted before the press, so that an interstitial shown earlier does not spoil the comparison.
  const int shown_before = w.count("show", "interstitial");
  ASSERT_TRUE(w.press("Canvas/Menu/PlayBtn"));
  ASSERT_EQ(w.analytics.events().size(), 1u);
  EXPECT_EQ(w.analytics.events()[0], (pkg::ProgressionEvent{pkg::ProgressionStatus::Start, "On Play"}));
  EXPECT_TRUE(w.active("Canvas/LoadingScreen")) << "the load began in the same frame";
  EXPECT_EQ(w.count("show", "interstitial"), shown_before + 1);
  w.frames(10);
  EXPECT_EQ(w.world->scene_name(), "VehicleSelection");
}

TEST(MainMenu, TheStoreButtonsOpenTheConfiguredPages) {
  test::MenuWorld w("main_menu_links");
  w.load("MainMenu");
  w.frames(1);
  ASSERT_TRUE(w.press("Canvas/Menu/MoreGamesBtn"));
  ASSERT_TRUE(w.press("Canvas/Menu/RateUsBtn"));
  const game::LinkConfig& links = game::configured_links(*w.world);
  // Without this, two empty addresses could make the comparison below pass for the wrong reason.
  ASSERT_FALSE(links.developerPage.empty());
  EXPECT_EQ(w.device.links_opened(), (std::vector<std::string>{links.developerPage, links.gamePage}));
}

TEST(MainMenu, ASecondControllerRemovesItsOwnObject) {
  test::MenuWorld w("main_menu_duplicate");
  w.load("MainMenu");
  w.frames(1);
  // Taken after a frame, when the scene's own controller holds the instance. The later one must
  // give way and take its object with it, not replace the first.
  auto* first = game::MainMenuControllerScript::instance.get();
  auto& extra = w.world->create_object("ExtraMenu");
  extra.add_component<game::MainMenuControllerScript>();
  w.frames(1);
  EXPECT_EQ(game::MainMenuControllerScript::instance.get(), first);
  EXPECT_EQ(w.find("ExtraMenu"), nullptr);
}

}  // namespace

namespace {

// A left-aligned text drawn over a panel starts a little way in from the panel's left edge, as the player
// reads every other panel; flush with the edge it looks cut off.
TEST(MenuScreens, ALeftAlignedTextKeepsItsDistanceFromThePanelUnderIt) {
  constexpr float kMinInset = 12.0f;
  for (const char* scene : {"MainMenu", "VehicleSelection", "LevelSelection"}) {
    test::MenuWorld w(std::string("inset_") + scene);
    w.set_key("IsFirstTime", 1);
    w.load(scene);
    w.frames(2);
    const std::vector<engine::UiDrawItem> drawn = engine::ui_draw_list(*w.world);
    int texts = 0;
    for (std::size_t i = 0; i < drawn.size(); ++i) {
      const engine::Text* t = drawn[i].text;
      if (!t || t->text().empty()) continue;
      // Other alignments are skipped, because their text does not start at the left edge of its
      // box.
      if (t->align != engine::TextAlign::left && t->align != engine::TextAlign::top_left &&
          t->align != engine::TextAlign::bottom_left)
        continue;
      ++texts;
      const engine::UiBox& box = drawn[i].rect;
      // Items earlier in the list are drawn first and so lie underneath; later ones cannot be the
      // panel behind this text.
      for (std::size_t j = 0; j < i; ++j) {
        const engine::UiBox& panel = drawn[j].rect;
        // Both corners inside means that the whole text box lies on the panel. Images that it
        // merely overlaps are not its background.
        if (!drawn[j].image || !panel.contains(box.min) || !panel.contains(box.max())) continue;
        // A panel starting at x = 100 needs its text box to start at 112 or further right. Every
        // image underneath is tested, not just the nearest.
        EXPECT_GE(box.min.x - panel.min.x, kMinInset)
            << scene << ": \"" << t->text() << "\" (" << drawn[i].object->path() << ") on "
            << drawn[j].object->path();
      }
    }
    // Keeps the test from passing on an empty draw list, where the loop would check nothing.
    EXPECT_GT(texts, 0) << scene << ": the check saw no text";
  }
}

}  // namespace
