/*
 * Checks the interface around a level: the result dialogs, unlocking, pause and resume, the loads
 * to other scenes and the placing of interstitials. A test ends the level through
 * GameManagerScript, lets the result delay pass, then presses interface buttons by calling their
 * methods. The game clock is the state they share: Pause and the results stop it, which also holds
 * back a result still waiting, and it must be running again after a change of scene. Progress is
 * kept in the CurrentLevel and UnlockedLevels settings, which are set before the scene is loaded.
 */
#include "game/template/ui_manager_script.h"

#include <gtest/gtest.h>

#include "engine/audio/sound_emitter.h"
#include "engine/scene/world.h"
#include "game/ads/ads_manager.h"
#include "game/template/game_manager_script.h"
#include "gameplay_fixture.h"
#include "template_world.h"

namespace {

using game::GameManagerScript;
using game::UIManagerScript;
using test::LevelDef;
using test::TemplateWorld;

UIManagerScript& ui(TemplateWorld& w) { return w.get<UIManagerScript>("UIManager"); }
GameManagerScript& manager(TemplateWorld& w) { return w.get<GameManagerScript>("GameManager"); }

// Every scene of the flow, so that the interface's loads have somewhere to go.
void flow_scenes(TemplateWorld& w, int levels) {
  // GamePlay is the one scene with content here; the others are empty and serve as places to
  // arrive.
  w.scene_list({{"Splash", nlohmann::json::array()},
                {"MainMenu", nlohmann::json::array()},
                {"LevelSelection", nlohmann::json::array()},
                {"GamePlay", test::gameplay_scene(std::vector<LevelDef>(static_cast<std::size_t>(levels)))}});
}

// Needs a level with one objective, so that a single call wins it. 2.1 s passes the 2 s delay,
// which leaves the dialog open and the clock stopped.
void win(TemplateWorld& w) {
  manager(w).UpdateObjective();
  w.run(2.1);
}

TEST(UIManagerScript, WinningUnlocksTheNextLevelOnlyFromTheHighestOpenOneAndTheLastHasNoNext) {
  struct Row {
    int current, unlocked;
    int unlocked_after;
    bool next_shown;
  };
  // UnlockedLevels rises by one when the level won equals it and a later level exists: 3 with 3
  // gives 4, while 2 with 4 stays 4. With twelve levels the last index is 11, and Next is hidden
  // there whatever is unlocked.
  const Row rows[] = {
      {0, 0, 1, true},    {3, 3, 4, true},     {5, 5, 6, true},
      {10, 10, 11, true}, {11, 11, 11, false},  // the last level unlocks nothing and offers no next level
      {2, 4, 4, true},                          // replaying a passed level unlocks nothing
      {11, 4, 4, false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE("current " + std::to_string(row.current) + ", unlocked " + std::to_string(row.unlocked));
    TemplateWorld w;
    w.set_key("CurrentLevel", row.current);
    w.set_key("UnlockedLevels", row.unlocked);
    ASSERT_TRUE(w.load(test::gameplay_scene(std::vector<LevelDef>(12))));
    w.frames(2);
    win(w);
    EXPECT_TRUE(w.active("Canvas/Win"));
    EXPECT_EQ(w.key("UnlockedLevels"), row.unlocked_after);
    // Winning leaves CurrentLevel alone, so a restart would replay the same level; NextLevel is
    // what advances it.
    EXPECT_EQ(w.key("CurrentLevel"), row.current);
    EXPECT_EQ(w.active("Canvas/Win/Next"), row.next_shown);
    EXPECT_EQ(w.events_named("Level " + std::to_string(row.current) + " Won"), 1);
    EXPECT_TRUE(ui(w).result_shown());
    EXPECT_TRUE(w.get<engine::SoundEmitter>("Music").mute);
    EXPECT_EQ(w.world->clock().time_scale, 0.0);
    // The controls stay under the won dialog, frozen by the clock.
    EXPECT_TRUE(w.active("Canvas/Controls"));
  }
}

TEST(UIManagerScript, NextLevelAdvancesCurrentLevelAndReloadsTheGameplayScene) {
  TemplateWorld w;
  flow_scenes(w, 12);
  w.set_key("CurrentLevel", 5);
  w.set_key("UnlockedLevels", 5);
  ASSERT_TRUE(w.load(test::gameplay_scene(std::vector<LevelDef>(12))));
  w.frames(2);
  win(w);
  ui(w).NextLevel();
  EXPECT_EQ(w.key("CurrentLevel"), 6);
  EXPECT_TRUE(w.active("Canvas/Loading"));
  ASSERT_TRUE(ui(w).loading());
  EXPECT_EQ(ui(w).loading()->scene_name, "GamePlay");
  w.frames(20);
  // Old and new scene are both called GamePlay, so the count is what proves a reload: one entry
  // from load above and one from NextLevel.
  ASSERT_EQ(w.world->scenes_loaded().size(), 2u);
  EXPECT_EQ(w.world->scenes_loaded().back(), "GamePlay");
  // The new scene's interface sets the clock going again and plays level 6.
  EXPECT_EQ(w.world->clock().time_scale, 1.0);
  EXPECT_EQ(manager(w).levelNo, 6);
}

TEST(UIManagerScript, MenuFromAResultSetsTheClockGoingBeforeLoadingTheMenu) {
  TemplateWorld w;
  flow_scenes(w, 1);
  ASSERT_TRUE(w.load(test::gameplay_scene({LevelDef{}})));
  w.frames(2);
  manager(w).ReducePlayerHealth(1000.0f);
  w.run(2.1);
  ASSERT_EQ(w.world->clock().time_scale, 0.0);
  ui(w).Menu();
  // Read before another frame runs, so Menu itself set the clock going. The menu scene here is
  // empty and has nothing that would restart a stopped clock.
  EXPECT_EQ(w.world->clock().time_scale, 1.0);
  w.frames(20);
  EXPECT_EQ(w.world->scene_name(), "MainMenu");
  EXPECT_EQ(w.world->clock().time_scale, 1.0);
}

TEST(UIManagerScript, RestartReloadsTheLevelWithoutTouchingTheClock) {
  TemplateWorld w;
  flow_scenes(w, 1);
  ASSERT_TRUE(w.load(test::gameplay_scene({LevelDef{}})));
  w.frames(2);
  // Pausing first puts the clock at zero, which makes it visible that Restart leaves it there.
  ui(w).Pause();
  ui(w).Restart();
  EXPECT_EQ(w.world->clock().time_scale, 0.0);
  // The background load advances with frames and not with game time, so it finishes although the
  // clock is stopped.
  w.frames(20);
  EXPECT_EQ(w.world->scenes_loaded().back(), "GamePlay");
  EXPECT_EQ(w.world->clock().time_scale, 1.0);  // set by the new interface when it is created
}

TEST(UIManagerScript, PauseFreezesAndMutesAndResumeUndoesIt) {
  TemplateWorld w;
  ASSERT_TRUE(w.load(test::gameplay_scene({LevelDef{}})));
  w.frames(2);
  ui(w).Pause();
  EXPECT_TRUE(w.active("Canvas/Pause"));
  EXPECT_TRUE(w.get<engine::SoundEmitter>("Music").mute);
  EXPECT_EQ(w.world->clock().time_scale, 0.0);
  ui(w).Resume();
  EXPECT_FALSE(w.active("Canvas/Pause"));
  EXPECT_FALSE(w.get<engine::SoundEmitter>("Music").mute);
  EXPECT_EQ(w.world->clock().time_scale, 1.0);
}

TEST(UIManagerScript, ResumeBehindAResultKeepsTheLevelStopped) {
  TemplateWorld w;
  ASSERT_TRUE(w.load(test::gameplay_scene({LevelDef{}})));
  w.frames(2);
  win(w);
  ui(w).Pause();
  // Closes the pause dialog but gives back neither clock nor music, because the won dialog is
  // still open behind it.
  ui(w).Resume();
  EXPECT_FALSE(w.active("Canvas/Pause"));
  EXPECT_EQ(w.world->clock().time_scale, 0.0);
  EXPECT_TRUE(w.get<engine::SoundEmitter>("Music").mute);
}

TEST(UIManagerScript, PausingDuringTheResultDelayHoldsTheDialogBack) {
  TemplateWorld w;
  ASSERT_TRUE(w.load(test::gameplay_scene({LevelDef{}})));
  w.frames(2);
  manager(w).UpdateObjective();
  // Uses up 1.0 s of the 2 s delay. The paused 5 s add nothing, 0.9 s more makes 1.9 s with no
  // dialog yet, and the last 0.2 s passes the mark.
  w.run(1.0);
  ui(w).Pause();
  w.run(5.0);
  EXPECT_FALSE(w.active("Canvas/Win"));
  ui(w).Resume();
  w.run(0.9);
  EXPECT_FALSE(w.active("Canvas/Win"));
  w.run(0.2);
  EXPECT_TRUE(w.active("Canvas/Win"));
}

TEST(UIManagerScript, ALossAfterAWinShowsNoSecondDialog) {
  TemplateWorld w;
  ASSERT_TRUE(w.load(test::gameplay_scene({LevelDef{}})));
  w.frames(2);
  manager(w).UpdateObjective();
  w.run(0.5);
  // More than the whole health of 100, and it lands while the won dialog is still waiting, so the
  // first result has to be fixed already.
  manager(w).ReducePlayerHealth(200.0f);
  w.run(3.0);
  EXPECT_TRUE(w.active("Canvas/Win"));
  EXPECT_FALSE(w.active("Canvas/Lose"));
  EXPECT_EQ(w.events_named("Level 0 lost"), 0);
}

// Pause asks for an interstitial on phones only; a result asks on every platform.
TEST(UIManagerScript, InterstitialsArePlacedPerPlatform) {
  struct Row {
    engine::Platform platform;
    bool pause_shows;
  };
  for (const Row& row : {Row{engine::Platform::Desktop, false}, Row{engine::Platform::Android, true},
                         Row{engine::Platform::IPhone, true}}) {
    SCOPED_TRACE(std::string(engine::platform_name(row.platform)));
    TemplateWorld w(row.platform);
    nlohmann::json scene = test::gameplay_scene({LevelDef{}});
    // The shared scene has no AdsManager, so this test adds one.
    scene.push_back({{"name", "AdsManager"}, {"components", {{{"type", "AdsManager"}}}}});
    ASSERT_TRUE(w.load(scene));
    w.run(8.0);  // staged loading of the slots
    // An advert must be ready before pausing; otherwise the desktop row would pass just because
    // there was nothing to show.
    ASSERT_TRUE(game::AdsManager::Instance && game::AdsManager::Instance->interstitial_available(1));
    ui(w).Pause();
    EXPECT_EQ(w.network.shown_advert().has_value(), row.pause_shows);
    // Closes the pause's advert so that it is not still on screen when the result asks for its
    // own.
    if (w.network.shown_advert()) w.network.close_shown_advert();
    ui(w).Resume();
    w.run(8.0);  // the shown slot is requested again
    // Counted before the win, so the one shown by Pause on phones is left out and the difference
    // is the result's alone.
    const int shown_before = w.calls("show", "interstitial");
    win(w);
    EXPECT_EQ(w.calls("show", "interstitial"), shown_before + 1);
  }
}

}  // namespace
