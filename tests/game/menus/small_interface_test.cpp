// The small interface behaviours: sound controls, the objective typewriter, timed dialogue steps.
#include <gtest/gtest.h>

#include "engine/audio/sound_emitter.h"
#include "engine/ui/slider.h"
#include "engine/ui/text.h"
#include "game/gameplay/timer.h"
#include "game/menus/audio_manager.h"
#include "game/menus/auto_typer.h"
#include "game/menus/dialogue_change_script.h"
#include "tests/game/gameplay/gameplay_world.h"

namespace {

using namespace game;

// An inactive object carrying T, so fields can be set before its hooks run.
template <class T>
T& add_inactive(engine::World& world, const char* name) {
  engine::SceneObject& o = world.create_object(name);
  // Has to come before add_component: on an active object the component's hooks could run while
  // its fields are still unset. The caller fills in the fields and then activates the object.
  o.set_active(false);
  return o.add_component<T>();
}

// VolumeSlider is left null. The manager then gathers no sources, although one exists in the
// world, and its controls must cope with both the null slider and the empty list.
TEST(AudioManager, WithoutASliderTheControlsDoNothing) {
  test::GameplayWorld w("audio_no_slider");
  auto& source = w.world->create_object("Music").add_component<engine::SoundEmitter>();
  auto& manager = w.world->create_object("Audio").add_component<AudioManager>();
  w.frames(1);
  EXPECT_TRUE(manager.AllAudioSourcesInScene.empty());
  manager.Mute();
  manager.volumeLowHigh();
  EXPECT_FALSE(source.mute);
  EXPECT_EQ(source.volume, 1.0f);
}

TEST(AudioManager, MutesUnmutesAndSetsTheVolumeOfTheSourcesGatheredOnTheFirstFrame) {
  test::GameplayWorld w("audio_slider");
  auto& music = w.world->create_object("Music").add_component<engine::SoundEmitter>();
  auto& click = w.world->create_object("Click").add_component<engine::SoundEmitter>();
  auto& slider = w.world->create_object("Volume").add_component<engine::Slider>();
  // Created inactive so that the slider is assigned before the first frame, when the manager
  // gathers its sources.
  auto& manager = add_inactive<AudioManager>(*w.world, "Audio");
  manager.VolumeSlider = &slider;
  manager.object().set_active(true);
  w.frames(1);
  auto& late = w.world->create_object("Late").add_component<engine::SoundEmitter>();
  // With a maximum of 1 the slider's value can be used directly as a volume, so 0.25 on the slider
  // gives 0.25 on each gathered source.
  EXPECT_EQ(slider.max_value(), 1.0f);
  slider.set_value(0.25f);
  manager.volumeLowHigh();
  EXPECT_EQ(music.volume, 0.25f);
  EXPECT_EQ(click.volume, 0.25f);
  EXPECT_EQ(late.volume, 1.0f) << "sources made after the first frame are not gathered";
  manager.Mute();
  EXPECT_TRUE(music.mute);
  EXPECT_TRUE(click.mute);
  manager.NotMute();
  EXPECT_FALSE(music.mute);
}

// A typer with the objects it refers to. The pointers belong to the world `w`, so they are valid
// only as long as this struct lives.
struct TyperWorld {
  test::GameplayWorld w{"auto_typer"};
  engine::SceneObject* dialogue = nullptr;
  engine::Text* box = nullptr;
  Timer* timer = nullptr;

  // Builds the dialogue, text box and timer first and activates the typer last, because activation
  // runs the hooks that use these references.
  AutoTyper& make(const std::string& text, float speed) {
    dialogue = &w.world->create_object("ObjectiveDialogue");
    // Hidden at first, so that a test can tell the typer was what brought it up.
    dialogue->set_active(false);
    engine::SceneObject& box_object = w.world->create_object("TextBox");
    box = &box_object.add_component<engine::Text>();
    // The typing click plays from the emitter on the text box's own object, which is where the
    // test looks for it.
    box_object.add_component<engine::SoundEmitter>();
    timer = &w.world->create_object("Timer").add_component<Timer>();
    auto& typer = add_inactive<AutoTyper>(*w.world, "AutoTyper");
    typer.ObjectiveDialogue = dialogue;
    typer.textBox = box;
    typer.timerRef = timer;
    typer.text = text;
    typer.speedToType = speed;
    typer.object().set_active(true);
    return typer;
  }
};

TEST(AutoTyper, TypesOneCharacterPerStepOfRealTimeEvenWhileThePausedClockStandsStill) {
  TyperWorld tw;
  AutoTyper& typer = tw.make("Go!", 0.25f);
  EXPECT_TRUE(tw.dialogue->active_flag()) << "the dialogue shows as soon as the typer is created";
  tw.w.world->set_time_scale(0.0);
  tw.w.world->tick(0.125);  // first frame: the typing starts and waits its first 0.25 s
  EXPECT_EQ(typer.text, "") << "the text is taken when typing begins";
  auto* click = tw.box->object().find_component<engine::SoundEmitter>();
  const int clicks_before = click->play_count();
  // Typing started at 0.125 s of real time: characters at 0.375, 0.625 and 0.875 s.
  const char* expected[] = {"", "", "G", "G", "Go", "Go", "Go!", "Go!"};
  // Each entry is compared before its tick, so entry i is the text at 0.125 * (i + 1) seconds:
  // entry 2 falls at 0.375 s and shows "G". Steps of 0.125 are exact in binary, so no rounding can
  // move a character into a neighbouring step.
  for (const char* shown : expected) {
    EXPECT_EQ(tw.box->text(), shown);
    tw.w.world->tick(0.125);
  }
  EXPECT_EQ(click->play_count() - clicks_before, 3) << "one click per character";
}

TEST(AutoTyper, AnEmptyTextTypesNothingAndOkStartsTheCountdownWhileTyping) {
  {
    TyperWorld tw;
    tw.make("", 0.04f);
    tw.w.frames(10);
    EXPECT_EQ(tw.box->text(), "");
  }
  // The block above has ended, so the first world and its typer are gone before this one is built;
  // two live typers would bring in the duplicate rule tested below.
  TyperWorld tw;
  AutoTyper& typer = tw.make("A long objective text", 0.04f);
  tw.w.frames(5);
  EXPECT_TRUE(tw.timer->stop);
  // Pressed long before the text is complete: OK has to start the timer and hide the dialogue
  // without waiting for the typing to finish.
  typer.OnOkButton();
  EXPECT_FALSE(tw.timer->stop) << "OK starts the level countdown";
  EXPECT_FALSE(tw.dialogue->active_flag());
  EXPECT_EQ(typer.text, "");
}

TEST(AutoTyper, ADuplicateRemovesItselfButStillShowsItsDialogue) {
  TyperWorld tw;
  tw.make("first", 0.04f);
  engine::SceneObject& other_dialogue = tw.w.world->create_object("OtherDialogue");
  other_dialogue.set_active(false);
  // Gets neither a text box nor a timer, so it has to be removed before it would need them.
  auto& duplicate = add_inactive<AutoTyper>(*tw.w.world, "Duplicate");
  duplicate.ObjectiveDialogue = &other_dialogue;
  duplicate.object().set_active(true);
  EXPECT_TRUE(other_dialogue.active_flag());
  tw.w.frames(1);
  // Looked up by name because the component behind `duplicate` is destroyed together with its
  // object.
  EXPECT_EQ(tw.w.world->find("Duplicate"), nullptr);
}

TEST(DialogueChangeScript, AfterItsGameTimeItBringsUpTheNextDialogueOrHidesItself) {
  test::GameplayWorld w("dialogue_change");
  engine::SceneObject& second = w.world->create_object("Second");
  second.set_active(false);
  auto& first = add_inactive<DialogueChangeScript>(*w.world, "First");
  first.NextObject = &second;
  first.time = 2.0f;
  // Added while its object is inactive, so its five seconds begin only when the first dialogue
  // brings it up.
  auto& last = second.add_component<DialogueChangeScript>();  // default time, no next dialogue
  EXPECT_EQ(last.time, 5.0f);
  first.object().set_active(true);

  w.world->set_time_scale(0.0);
  // Five seconds of real time, well past the two seconds set above, yet no game time passes.
  for (int i = 0; i < 20; ++i) w.world->tick(0.25);
  EXPECT_FALSE(second.active_flag()) << "a paused clock holds the change";
  w.world->set_time_scale(1.0);
  // Eight ticks of 0.25 s make exactly the 2 s of `time`.
  for (int i = 0; i < 8; ++i) w.world->tick(0.25);
  EXPECT_TRUE(second.active_flag());
  EXPECT_TRUE(first.object().active_flag()) << "the earlier dialogue stays";
  // 19 ticks come to 4.75 s, just short of the default 5 s; the single tick after them completes
  // it. Together they fix the moment of hiding to one tick.
  for (int i = 0; i < 19; ++i) w.world->tick(0.25);
  EXPECT_TRUE(second.active_flag());
  w.world->tick(0.25);
  EXPECT_FALSE(second.active_flag()) << "the last dialogue hides itself 5 s after it came up";
  EXPECT_TRUE(first.object().active_flag());
}

}  // namespace
