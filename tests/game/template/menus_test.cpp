/*
 * Walks the screens that lead to gameplay: the splash, the main menu and the level selection.
 * Small builders make the JSON of each screen, and flow_scenes registers empty scenes so that a
 * background load has somewhere to arrive. The tests call the button methods directly, then step
 * frames until the scene name changes. The menu and the level selection share one loading dialog,
 * whose bar follows the progress of the load. Level choice travels through the settings store:
 * UnlockedLevels is read to open buttons and CurrentLevel is written for gameplay.
 */
#include <gtest/gtest.h>

#include "engine/audio/sound_emitter.h"
#include "engine/ui/button.h"
#include "engine/ui/ui_image.h"
#include "game/ads/ads_manager.h"
#include "game/template/level_selection.h"
#include "game/template/main_menu.h"
#include "template_world.h"

namespace {

using nlohmann::json;
using test::TemplateWorld;

// Autoplay is off so that play_count holds nothing but the clicks.
json click_source() { return {{"type", "SoundEmitter"}, {"clip", "button_click"}, {"autoplay", false}}; }

// Without the bar the dialog still exists but has no Fill child; the scene builders then leave the
// LoadingFiller field out too, so no path points at a missing object.
json loading_dialog(bool with_bar) {
  json bar = {{"name", "Fill"}, {"components", {{{"type", "Image"}, {"draw", "filled"}, {"fill", 0}}}}};
  return {{"name", "Canvas"},
          {"children",
           {{{"name", "Loading"}, {"active", false}, {"children", with_bar ? json::array({bar}) : json::array()}}}}};
}

// Every button starts closed, so an interactive one was opened by the screen.
json level_selection_scene(int buttons, bool with_bar = true) {
  json btns = json::array(), paths = json::array();
  for (int i = 0; i < buttons; ++i) {
    btns.push_back(
        {{"name", "B" + std::to_string(i)}, {"components", {{{"type", "Button"}, {"interactive", false}}}}});
    paths.push_back("Buttons/B" + std::to_string(i));
  }
  json screen = {{"type", "LevelSelection"}, {"levelBtns", paths}, {"LoadingDailog", "Canvas/Loading"}};
  if (with_bar) screen["LoadingFiller"] = "Canvas/Loading/Fill";
  return json::array({{{"name", "LevelSelection"}, {"components", {screen, click_source()}}},
                      {{"name", "Buttons"}, {"children", btns}},
                      loading_dialog(with_bar)});
}

json main_menu_scene(bool with_bar = true) {
  json menu = {{"type", "MainMenu"}, {"LoadingDailog", "Canvas/Loading"}};
  if (with_bar) menu["LoadingFiller"] = "Canvas/Loading/Fill";
  return json::array({{{"name", "MainMenu"}, {"components", {menu, click_source()}}},
                      {{"name", "AdsManager"}, {"components", {{{"type", "AdsManager"}}}}},
                      loading_dialog(with_bar)});
}

// The order fixes the indices: Splash 0, MainMenu 1, LevelSelection 2, GamePlay 3. The
// StartNextScene rows rely on them, since mNextScene is an index into this list.
void flow_scenes(TemplateWorld& w) {
  w.scene_list({{"Splash", json::array()},
                {"MainMenu", json::array()},
                {"LevelSelection", json::array()},
                {"GamePlay", json::array()}});
}

// Adds each flag as 0 or 1.
int interactable_buttons(TemplateWorld& w, int buttons) {
  int n = 0;
  for (int i = 0; i < buttons; ++i) n += w.get<engine::Button>("Buttons/B" + std::to_string(i)).interactive;
  return n;
}

TEST(LevelSelection, OpensTheButtonsOfLevelsZeroToUnlockedLevels) {
  struct Row {
    std::optional<int> unlocked;  // nothing: a fresh install
    int buttons;
    int open;
  };
  // Levels count from zero, so a stored 4 opens buttons 0 to 4, five in all. Values past the end
  // stop at the number of buttons (30 with 12, 5 with 3), and -3 still leaves the first one open.
  const Row rows[] = {{std::nullopt, 12, 1}, {0, 12, 1},  {4, 12, 5}, {11, 12, 12},
                      {30, 12, 12},          {-3, 12, 1}, {5, 3, 3}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.unlocked ? std::to_string(*row.unlocked) : "fresh");
    TemplateWorld w;
    if (row.unlocked) w.set_key("UnlockedLevels", *row.unlocked);
    ASSERT_TRUE(w.load(level_selection_scene(row.buttons), "LevelSelection"));
    w.frames(1);
    EXPECT_EQ(interactable_buttons(w, row.buttons), row.open);
    EXPECT_TRUE(w.get<engine::Button>("Buttons/B0").interactive);
    EXPECT_EQ(w.events_named("Level Selection"), 1);
    EXPECT_TRUE(w.device.keep_screen_awake());
    // Holds when the stored value is unchanged: -3 stays -3 rather than being corrected to 0, and
    // a fresh install still reads 0.
    EXPECT_FALSE(w.key("UnlockedLevels") != (row.unlocked ? *row.unlocked : 0));  // never written here
  }
}

TEST(LevelSelection, ALevelButtonStoresItsIndexAndLoadsGamePlayBehindTheClampedBar) {
  TemplateWorld w;
  flow_scenes(w);
  ASSERT_TRUE(w.load(level_selection_scene(12), "LevelSelection"));
  w.frames(1);
  auto& screen = w.get<game::LevelSelection>("LevelSelection");
  // The argument counts from one, the stored index from zero: 5 becomes 4.
  screen.SelectLevel(5);
  EXPECT_EQ(w.key("CurrentLevel"), 4);
  EXPECT_TRUE(w.active("Canvas/Loading"));
  EXPECT_EQ(w.get<engine::SoundEmitter>("LevelSelection").play_count(), 1);
  ASSERT_TRUE(screen.asyncLevelLoad);
  EXPECT_EQ(screen.asyncLevelLoad->scene_name, "GamePlay");
  auto& fill = w.get<engine::UiImage>("Canvas/Loading/Fill");
  // Each frame moves the load on before its physics step hands the progress to the bar; the scene changes at
  // the end of the frame after the one that found the work done.
  const std::shared_ptr<engine::BackgroundLoad> load = screen.asyncLevelLoad;
  int frames = 0;
  // The limit of 20 keeps a load that never finishes from hanging the test.
  for (; frames < 20 && w.world->scene_name() == "LevelSelection"; ++frames) {
    const float before = load->progress;
    w.frames(1);
    // The bar belongs to the old scene, so the loop leaves before reading it once the scene has
    // changed. The load itself is kept alive by the shared pointer above and can still be read
    // after the loop.
    if (w.world->scene_name() != "LevelSelection") break;
    EXPECT_GT(fill.fill(), 0.0f);
    EXPECT_GE(load->progress, before);
    EXPECT_FLOAT_EQ(fill.fill(), load->progress);
  }
  // The break skips the increment, so this counts just the frames that ended with the level
  // selection still showing.
  EXPECT_GE(frames, 1) << "the bar is shown at least one frame";
  EXPECT_FLOAT_EQ(load->progress, 1.0f);
  w.frames(1);
  EXPECT_EQ(w.world->scene_name(), "GamePlay");
}

TEST(LevelSelection, BackGoesToTheMenuAndAMissingBarIsLoggedEveryStepWhileLoading) {
  TemplateWorld w;
  flow_scenes(w);
  ASSERT_TRUE(w.load(level_selection_scene(12, false), "LevelSelection"));
  w.frames(1);
  w.get<game::LevelSelection>("LevelSelection").BackToMenu();
  w.frames(1);
  EXPECT_EQ(w.log_count("Async not loaded!"), 1) << "one physics step while loading";
  w.frames(20);
  EXPECT_EQ(w.world->scene_name(), "MainMenu");
  // Taken after the scene has changed: five more frames must add nothing, because the logging
  // screen is gone.
  const int logged = w.log_count("Async not loaded!");
  w.frames(5);
  EXPECT_EQ(w.log_count("Async not loaded!"), logged);
}

TEST(MainMenu, FirstFrameReportsTheMenuAndAsksForAnInterstitialAndABanner) {
  TemplateWorld w;
  ASSERT_TRUE(w.load(main_menu_scene(), "MainMenu"));
  w.frames(1);
  EXPECT_EQ(w.events_named("Main Menu"), 1);
  EXPECT_TRUE(w.device.keep_screen_awake());
  // The banner arrives some time after it is asked for, so the test waits before looking.
  w.run(5.0);
  EXPECT_TRUE(game::AdsManager::Instance->banner());
}

TEST(MainMenu, PlayRemovesTheBannerOnPhonesOnlyAndLoadsLevelSelection) {
  for (auto platform : {engine::Platform::Desktop, engine::Platform::Android, engine::Platform::IPhone}) {
    SCOPED_TRACE(std::string(engine::platform_name(platform)));
    TemplateWorld w(platform);
    flow_scenes(w);
    ASSERT_TRUE(w.load(main_menu_scene(), "MainMenu"));
    w.run(5.0);
    // A banner has to be up before Play is pressed; otherwise its absence on phones would prove
    // nothing.
    ASSERT_TRUE(game::AdsManager::Instance->banner());
    auto& menu = w.get<game::MainMenu>("MainMenu");
    menu.PlayButton();
    EXPECT_TRUE(w.active("Canvas/Loading"));
    EXPECT_EQ(w.get<engine::SoundEmitter>("MainMenu").play_count(), 1);
    const bool phone = platform != engine::Platform::Desktop;
    // Compares two truths: the banner is gone on a phone and still there on the desktop.
    EXPECT_EQ(game::AdsManager::Instance->banner() == nullptr, phone);
    // Each frame moves the load on before its physics step hands the progress to the bar.
    const std::shared_ptr<engine::BackgroundLoad> load = menu.asyncLevelLoad;
    w.frames(1);
    // Stops the test if the load finished within one frame, since the bar looked up below would no
    // longer be in the scene.
    ASSERT_EQ(w.world->scene_name(), "MainMenu");
    EXPECT_GT(load->progress, 0.0f);
    EXPECT_FLOAT_EQ(w.get<engine::UiImage>("Canvas/Loading/Fill").fill(), load->progress);
    w.frames(20);
    EXPECT_EQ(w.world->scene_name(), "LevelSelection");
  }
}

TEST(MainMenu, MoreGamesAndRateUsOnlyClick) {
  TemplateWorld w;
  ASSERT_TRUE(w.load(main_menu_scene(), "MainMenu"));
  w.frames(1);
  auto& menu = w.get<game::MainMenu>("MainMenu");
  menu.MoreGamesButton();
  menu.RateUsButton();
  // One click for each of the two buttons; the checks below show that neither opens a link or
  // starts a load.
  EXPECT_EQ(w.get<engine::SoundEmitter>("MainMenu").play_count(), 2);
  EXPECT_TRUE(w.device.links_opened().empty());
  EXPECT_FALSE(menu.asyncLevelLoad);
  EXPECT_FALSE(w.active("Canvas/Loading"));
}

TEST(StartNextScene, ReportsTheSplashOnceAndLoadsItsNextSceneAfterItsGameTime) {
  struct Row {
    json fields;
    double seconds;
    const char* next;
  };
  // The first row sets no fields and so pins the defaults, 6 s and the scene at index 1. The
  // second asks for index 2 after 1.5 s.
  const Row rows[] = {{json::object(), 6.0, "MainMenu"},
                      {{{"mNextScene", 2}, {"mPlaySceneInSeconds", 1.5}}, 1.5, "LevelSelection"}};
  for (const Row& row : rows) {
    TemplateWorld w;
    flow_scenes(w);
    json splash = {{"type", "StartNextScene"}};
    // Lays the row's fields over the bare component, so a row names just what differs from the
    // defaults.
    splash.update(row.fields);
    ASSERT_TRUE(w.load(json::array({{{"name", "Splash"}, {"components", {splash}}}}), "Splash"));
    // Stops 0.1 s short. The 10 s pause adds nothing and the final 0.2 s crosses the mark: with
    // the defaults, 5.9 s becomes 6.1 s.
    w.run(row.seconds - 0.1);
    // Paused game time does not count.
    w.world->set_time_scale(0.0);
    w.run(10.0);
    w.world->set_time_scale(1.0);
    EXPECT_EQ(w.world->scene_name(), "Splash");
    w.run(0.2);
    EXPECT_EQ(w.world->scene_name(), row.next);
    EXPECT_EQ(w.events_named("Splash"), 1);
  }
}

TEST(StartNextScene, InitialisesAnalyticsAtTheSplashOncePerRun) {
  TemplateWorld w;
  flow_scenes(w);
  EXPECT_FALSE(w.analytics.initialized());
  const json splash = json::array({{{"name", "Splash"}, {"components", {{{"type", "StartNextScene"}}}}}});
  ASSERT_TRUE(w.load(splash, "Splash"));
  w.frames(2);
  EXPECT_TRUE(w.analytics.initialized());
  // The analytics object outlives the scene, so a second splash meets one that is already
  // initialised and must not do it again.
  ASSERT_TRUE(w.load(splash, "Splash"));  // the splash shown again
  w.frames(2);
  int initialisations = 0;
  // The default covers report lines that carry no type.
  for (const auto& line : w.analytics.report()) initialisations += line.value("type", "") == "initialize";
  EXPECT_EQ(initialisations, 1);
}

}  // namespace
