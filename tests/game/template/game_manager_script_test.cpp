/*
 * Plays a level frame by frame, from the saved number through intro, typed mission, countdown and
 * objectives, and checks that it ends in one result. The tests store settings before loading the
 * scene, because the manager takes its level from them during set-up, then run two frames before
 * looking. After that they call the manager's methods directly and step the clock. The result
 * dialog belongs to UIManagerScript and opens about two game seconds after the end, so checks are
 * made on both sides of that delay.
 */
#include "game/template/game_manager_script.h"

#include <gtest/gtest.h>

#include "engine/audio/sound_emitter.h"
#include "engine/ui/slider.h"
#include "engine/ui/text.h"
#include "game/gameplay/timer.h"
#include "game/template/ui_manager_script.h"
#include "gameplay_fixture.h"
#include "template_world.h"

namespace {

using game::GameManagerScript;
using test::LevelDef;
using test::TemplateWorld;

GameManagerScript& manager(TemplateWorld& w) { return w.get<GameManagerScript>("GameManager"); }

TEST(GameManagerScript, PlaysTheLevelThatCurrentLevelNamesAndStartsItWhenTheMissionIsClosed) {
  TemplateWorld w;
  w.set_key("CurrentLevel", 4);
  // Six equal levels put index 4 inside the container with a neighbour on each side; two
  // objectives let the test see that the second stays off.
  ASSERT_TRUE(w.load(test::gameplay_scene(std::vector<LevelDef>(6, test::level(90.0f, 2)))));
  w.frames(2);
  GameManagerScript& m = manager(w);
  EXPECT_EQ(m.levelNo, 4);
  EXPECT_TRUE(w.active("Levels/L4"));
  EXPECT_FALSE(w.active("Levels/L3"));
  EXPECT_TRUE(w.active("Levels/L4/Obj0"));
  EXPECT_FALSE(w.active("Levels/L4/Obj1"));
  EXPECT_EQ(manager(w).activeObjective.get(), &w.find("Levels/L4/Obj0"));
  EXPECT_TRUE(w.active("Canvas/MissionBox"));
  EXPECT_TRUE(w.active("Canvas/PauseBtn"));
  // The Timer sits on the manager's own object and stays stopped while the mission box is open, so
  // reading the mission costs no time.
  game::Timer& timer = w.get<game::Timer>("GameManager");
  EXPECT_TRUE(timer.stop);

  // No frame runs between this call and the checks below, so timeLeft still holds the whole 90 s.
  m.DeactiveMissionDialog();
  EXPECT_FALSE(w.active("Canvas/MissionBox"));
  EXPECT_FALSE(timer.stop);
  EXPECT_FLOAT_EQ(timer.timeLeft, 90.0f);
  EXPECT_FLOAT_EQ(m.targetTime, 90.0f);
  EXPECT_EQ(w.events_named("Level 4 Start"), 1);
}

TEST(GameManagerScript, ASavedLevelOutsideTheContainerPlaysTheFirstLevelWithOneLogLine) {
  // Three levels have indices 0 to 2. Both 7 and -1 fall back to 0; 7 is not clamped to the
  // nearest level, 2.
  for (int saved : {7, -1}) {
    TemplateWorld w;
    w.set_key("CurrentLevel", saved);
    ASSERT_TRUE(w.load(test::gameplay_scene(std::vector<LevelDef>(3))));
    w.frames(2);
    EXPECT_TRUE(w.active("Levels/L0")) << saved;
    EXPECT_EQ(manager(w).levelNo, 0);
    EXPECT_EQ(w.log_count("CurrentLevel " + std::to_string(saved) +
                          " names no level (3 levels): playing the first level"),
              1);
  }
}

TEST(GameManagerScript, IntroShowsEachObjectForItsGameTimeUnderTheLevelsFirstChild) {
  TemplateWorld w;
  ASSERT_TRUE(w.load(test::gameplay_scene({test::level(60.0f, 1, {0.5f, 1.0f}, "Hi")})));
  w.frames(2);  // first frame runs the set-up
  EXPECT_TRUE(w.active("Levels/L0/Intro"));
  EXPECT_TRUE(w.active("Levels/L0/Shot0"));
  EXPECT_FALSE(w.active("Levels/L0/Shot1"));
  EXPECT_FALSE(w.active("Canvas/MissionBox"));
  w.run(0.5);
  EXPECT_FALSE(w.active("Levels/L0/Shot0"));
  EXPECT_TRUE(w.active("Levels/L0/Shot1"));
  // The game clock stands still while paused: so does the intro.
  w.world->set_time_scale(0.0);
  // Three seconds is three times Shot1's length, so an intro that ignored the time scale would
  // have ended here.
  w.run(3.0);
  EXPECT_TRUE(w.active("Levels/L0/Shot1"));
  w.world->set_time_scale(1.0);
  // One full second covers whatever Shot1 still had left when the clock stopped.
  w.run(1.0);
  EXPECT_FALSE(w.active("Levels/L0/Shot1"));
  EXPECT_FALSE(w.active("Levels/L0/Intro"));
  EXPECT_TRUE(w.active("Canvas/MissionBox"));
  EXPECT_TRUE(w.active("Canvas/PauseBtn"));
}

TEST(GameManagerScript, EmptyIntroTypesAtOnceAndLeavesTheFirstChildAlone) {
  // Both starting states are needed: a manager that forced the child on, or off, would pass with
  // one of them.
  for (bool first_child_active : {false, true}) {
    TemplateWorld w;
    LevelDef def;
    def.first_child_active = first_child_active;
    ASSERT_TRUE(w.load(test::gameplay_scene({def})));
    w.frames(2);
    EXPECT_TRUE(w.active("Canvas/MissionBox"));
    EXPECT_EQ(w.active("Levels/L0/Intro"), first_child_active);
  }
}

TEST(GameManagerScript, MissionIsTypedOneCharacterPer40MsWithTheTypingSoundEachTime) {
  const std::string mission = "Park the cart at the door";  // 25 characters
  ASSERT_EQ(mission.size(), 25u);
  TemplateWorld w;
  ASSERT_TRUE(w.load(test::gameplay_scene({test::level(60.0f, 1, {}, mission)})));
  engine::Text& text = w.get<engine::Text>("Canvas/MissionBox/MissionText");
  // The prefix also shows that typing keeps the text already there.
  text.set_text(">");  // typing appends to what is shown
  w.frames(1);                      // typing starts: a character every 0.04 s from here
  w.run(1.0 - test::kFrame);        // 24 waits
  // The prefix and 24 typed characters make 25, the mission's own length, so equal sizes here mean
  // one letter is missing.
  EXPECT_EQ(text.text().size(), mission.size()) << "one character still to come";
  w.frames(1);                      // the 25th wait ends on time, 1.0 s after typing began
  EXPECT_EQ(text.text(), ">" + mission);
  // Spaces sound too: 20 letters and 5 spaces give 25 plays.
  EXPECT_EQ(w.get<engine::SoundEmitter>("Canvas/MissionBox/MissionText").play_count(), 25);
}

TEST(GameManagerScript, ObjectiveChainIsWonOnTheLastCallAndFurtherCallsChangeNothing) {
  TemplateWorld w;
  ASSERT_TRUE(w.load(test::gameplay_scene({test::level(60.0f, 3)})));
  w.frames(2);
  GameManagerScript& m = manager(w);
  m.UpdateObjective();
  EXPECT_FALSE(w.active("Levels/L0/Obj0"));
  EXPECT_TRUE(w.active("Levels/L0/Obj1"));
  m.UpdateObjective();
  EXPECT_FALSE(m.gameOver);
  EXPECT_TRUE(w.active("Levels/L0/Obj2"));
  m.UpdateObjective();
  EXPECT_TRUE(m.gameOver);
  EXPECT_FALSE(w.active("Levels/L0/Obj2"));
  EXPECT_EQ(m.objectiveCount, 3);
  // A call after the end must neither raise the count past 3 nor wrap round and switch Obj0 on
  // again.
  m.UpdateObjective();
  EXPECT_EQ(m.objectiveCount, 3);
  EXPECT_FALSE(w.active("Levels/L0/Obj0"));
  // The won dialog follows 2 s of game time later, once.
  w.run(1.9);
  EXPECT_FALSE(w.active("Canvas/Win"));
  w.run(0.2);
  EXPECT_TRUE(w.active("Canvas/Win"));
  EXPECT_EQ(w.events_named("Level 0 Won"), 1);
  EXPECT_EQ(w.world->clock().time_scale, 0.0);
}

TEST(GameManagerScript, HealthAtOrBelowZeroLosesOnceAndLaterDamageOnlyMovesTheSlider) {
  struct Row {
    std::vector<float> hits;
    bool lost;
    float health;
  };
  // The first row lands exactly on zero and loses; the second stays just above it. In the third,
  // 100 falls to 40, then to -20, which loses, and the last hit still counts down to -50 without a
  // second result.
  const Row rows[] = {
      {{100.0f}, true, 0.0f},
      {{99.99f}, false, 0.01f},
      {{60.0f, 60.0f, 30.0f}, true, -50.0f},
  };
  for (const Row& row : rows) {
    TemplateWorld w;
    ASSERT_TRUE(w.load(test::gameplay_scene({LevelDef{}}, 100.0f)));
    w.frames(2);
    EXPECT_FLOAT_EQ(w.get<engine::Slider>("Canvas/Health").max_value(), 100.0f);
    // The hits land with no frame between them, so the loss has to be recorded inside the call
    // itself.
    for (float hit : row.hits) manager(w).ReducePlayerHealth(hit);
    EXPECT_NEAR(manager(w).playerHealth, row.health, 1e-4);
    EXPECT_EQ(manager(w).gameOver, row.lost);
    // A loss removes the controls at once, well before its dialog opens.
    EXPECT_EQ(w.active("Canvas/Controls"), !row.lost);
    w.run(2.1);
    EXPECT_EQ(w.active("Canvas/Lose"), row.lost);
    EXPECT_EQ(w.events_named("Level 0 lost"), row.lost ? 1 : 0);
  }
}

TEST(GameManagerScript, RunningOutOfTimeLosesTheLevelThroughTheLostDialog) {
  TemplateWorld w;
  ASSERT_TRUE(w.load(test::gameplay_scene({test::level(1.0f, 2)})));
  w.frames(2);
  manager(w).DeactiveMissionDialog();
  // The limit is 1.0 s, so at 1.1 s the time is up but the dialog is still nearly two seconds
  // away; the next 2.0 s carry the run past it.
  w.run(1.1);
  EXPECT_EQ(w.log_count("Time up: level 0 is lost"), 1);
  EXPECT_EQ(w.log_count("Timer: time is up and no UIManager is in the scene to end the level"), 0)
      << "the template manager ends the level";
  EXPECT_TRUE(manager(w).gameOver);
  EXPECT_FALSE(w.active("Canvas/Controls"));
  EXPECT_FALSE(w.active("Canvas/Lose"));
  w.run(2.0);
  EXPECT_TRUE(w.active("Canvas/Lose"));
  EXPECT_EQ(w.events_named("Level 0 lost"), 1);
  // A loss of health afterwards starts no second result.
  manager(w).ReducePlayerHealth(500.0f);
  // The lost dialog stopped the clock. Left at zero, the 2.5 s below would be no game time and a
  // second result could not show itself.
  w.world->set_time_scale(1.0);
  w.run(2.5);
  EXPECT_EQ(w.events_named("Level 0 lost"), 1);
}

TEST(GameManagerScript, TimeUpAfterTheWinKeepsTheWonResult) {
  TemplateWorld w;
  ASSERT_TRUE(w.load(test::gameplay_scene({test::level(1.0f, 1)})));
  w.frames(2);
  manager(w).DeactiveMissionDialog();
  w.run(0.5);
  manager(w).UpdateObjective();
  // Long enough to pass both the 1.0 s limit and the delay of the won dialog.
  w.run(3.0);
  EXPECT_TRUE(w.active("Canvas/Win"));
  EXPECT_FALSE(w.active("Canvas/Lose"));
  EXPECT_EQ(w.log_count("Time up: level 0 is lost"), 0);
}

TEST(GameManagerScript, WithoutAnInterfaceManagerEndsAreLoggedOnceAndNothingBreaks) {
  TemplateWorld w;
  ASSERT_TRUE(w.load(test::gameplay_scene({test::level(0.5f, 1)}, 10.0f, false)));
  w.frames(2);
  manager(w).DeactiveMissionDialog();
  w.run(2.0);
  EXPECT_EQ(w.log_count("no UIManagerScript in the scene: time-up shows no result"), 1);
  // The single objective can still be completed after this time-up, so each of the two ends writes
  // its own line.
  manager(w).UpdateObjective();
  EXPECT_EQ(w.log_count("no UIManagerScript in the scene: the won level shows no result"), 1);
  w.run(1.0);
}

}  // namespace
