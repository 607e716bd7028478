// The player's settings: saved under their own keys and read back, a damaged value replaced by its default
// with a line, the rules of rebinding a key, and the settings dialog of the main menu driven as a player
// would (buttons, then a key).
#include <gtest/gtest.h>

#include "engine/audio/audio_system.h"
#include "engine/audio/silent_audio_backend.h"
#include "engine/ui/button.h"
#include "engine/ui/text.h"
#include "game/menus/player_settings.h"
#include "game/menus/settings_dialog.h"
#include "tests/game/menus/menu_world.h"

namespace {

using engine::Key;
using game::Action;
using game::PlayerSettings;
using Outcome = game::RebindResult::Outcome;

std::string label(test::MenuWorld& w, const std::string& path) {
  engine::SceneObject* o = w.find("SettingsCanvas/SettingsDg/Box/" + path);
  return o && o->find_component<engine::Text>() ? o->find_component<engine::Text>()->text() : "<none>";
}

// Writes settings that differ from the defaults, reads them back, then looks at the raw integers
// in the store. The raw check matters because a matching mistake in read and write would still
// survive the round trip.
TEST(PlayerSettings, AreSavedUnderTheirOwnKeysAndReadBack) {
  test::MenuWorld w("settings_saved");
  std::vector<std::string> lines;
  auto log = [&lines](std::string line) { lines.push_back(std::move(line)); };
  EXPECT_EQ(PlayerSettings::read(w.store, log).keys, PlayerSettings::default_keys()) << "a fresh store";
  PlayerSettings s;
  s.sound = false;
  s.volume = 30;
  s.steering = 140;
  s.camera = game::CameraView::high;
  s.ghost = false;
  s.picture = game::PictureSize::half;
  // No action uses J by default, so this is a plain rebind: Steer left moves off A and no other
  // action changes.
  game::rebind(s, Action::SteerLeft, Key::J);
  s.write(w.store);
  const PlayerSettings back = PlayerSettings::read(w.store, log);
  EXPECT_FALSE(back.sound);
  EXPECT_EQ(back.volume, 30);
  EXPECT_EQ(back.steering, 140);
  EXPECT_EQ(back.camera, game::CameraView::high);
  EXPECT_FALSE(back.ghost);
  EXPECT_EQ(back.picture, game::PictureSize::half);
  EXPECT_EQ(back.key(Action::SteerLeft), Key::J);
  // The same list collects from both reads, so this also shows that keys absent from a fresh store
  // are not reported as damaged.
  EXPECT_TRUE(lines.empty());
  // The rfind call with position 0 is a "starts with" test. ShowGhost is the one key allowed
  // outside the Settings. prefix.
  for (auto& [key, value] : w.store.all())
    EXPECT_TRUE(key.rfind("Settings.", 0) == 0 || key == "ShowGhost")
        << key << ": only keys of their own, none of the progress";
  // A binding is stored as the key's character code, and the picture size as its enum number, so
  // changing either numbering would change the meaning of settings already saved.
  EXPECT_EQ(w.key("Settings.Key.SteerLeft"), 'J');
  EXPECT_EQ(w.key("Settings.Volume"), 30);
  EXPECT_EQ(w.key("Settings.Picture"), 3);
  EXPECT_EQ(w.key("ShowGhost"), 0) << "under the key the window reads";
}

// Each row stores one bad value and expects exactly one log line. In the last row only Throttle is
// stored as A, yet it clashes with Steer left, which shows that the duplicate check runs after
// absent keys have been filled in with their defaults.
TEST(PlayerSettings, AValueThatCannotBeUsedFallsBackToItsDefaultWithALine) {
  struct Case {
    const char* key;
    int value;
    const char* line;
  } cases[] = {
      {"Settings.Volume", 250, "settings: \"Settings.Volume\" holds 250, not 0..100; using 80"},
      {"Settings.Sound", 7, "settings: \"Settings.Sound\" holds 7, not 0..1; using 1"},
      {"Settings.Steering", 10, "settings: \"Settings.Steering\" holds 10, not 50..150; using 100"},
      {"Settings.Camera", -1, "settings: \"Settings.Camera\" holds -1, not 0..1; using 0"},
      {"ShowGhost", 2, "settings: \"ShowGhost\" holds 2, not 0..1; using 1"},
      {"Settings.Picture", 4, "settings: \"Settings.Picture\" holds 4, not 0..3; using 0"},
      {"Settings.Picture", -1, "settings: \"Settings.Picture\" holds -1, not 0..3; using 0"},
      {"Settings.Key.Pause", 5000,
       "settings: \"Settings.Key.Pause\" holds 5000, not a key that can be bound; using the default keys"},
      {"Settings.Key.Throttle", 13,
       "settings: \"Settings.Key.Throttle\" holds 13, not a key that can be bound; using the default keys"},
      {"Settings.Key.Throttle", 'A',
       "settings: \"Settings.Key.SteerLeft\" and \"Settings.Key.Throttle\" both hold A; using the default "
       "keys"},
  };
  for (const Case& c : cases) {
    // The rows share one directory tag, and the single-line check below holds only if each world
    // starts with an empty store; a bad value left by an earlier row would add a second line.
    test::MenuWorld w("settings_corrupt");
    w.set_key("Settings.Volume", 40);  // a good value beside the bad one stays
    if (std::string(c.key) == "Settings.Volume") w.set_key("Settings.Volume", c.value);
    // A valid binding beside the bad value, used below to tell whether one bad key resets all
    // bindings or only itself.
    w.set_key("Settings.Key.SteerRight", 'L');
    w.set_key(c.key, c.value);
    std::vector<std::string> lines;
    const PlayerSettings s =
        PlayerSettings::read(w.store, [&lines](std::string l) { lines.push_back(std::move(l)); });
    // Fatal on purpose, because the next check reads lines[0].
    ASSERT_EQ(lines.size(), 1u) << c.key;
    EXPECT_EQ(lines[0], c.line);
    // The volume row has overwritten the 40 with 250, so the neighbour check applies to the other
    // rows only.
    if (std::string(c.key) != "Settings.Volume") {
      EXPECT_EQ(s.volume, 40) << c.key;
    }
    // Bindings stand or fall together. With Pause at 5000, Steer right returns to D although its
    // stored L is valid; with Sound at 7, L is kept. Keeping the good half of a damaged set could
    // leave two actions on one key.
    const bool key_problem = std::string(c.key).rfind("Settings.Key.", 0) == 0;
    EXPECT_EQ(s.key(Action::SteerRight), key_problem ? Key::D : Key::L) << c.key;
    // Holds in each row for one of two reasons: the picture rows fall back to automatic, and the
    // other rows never stored a picture size.
    EXPECT_EQ(s.picture, game::PictureSize::automatic) << c.key;
    // Reading must not write the default back to the store.
    EXPECT_EQ(w.key(c.key), c.value) << "the stored value is kept until the player changes it";
  }
}

// Covers the four outcomes of a rebind. A key held by another action is swapped, not shared:
// giving D to Steer left hands its old A to Steer right, so no action loses its key and no two
// actions have the same one.
TEST(PlayerSettings, RebindingSwapsWithAnotherActionAndRefusesTheMenuKeys) {
  struct Case {
    Action action;
    Key key;
    Outcome outcome;
    Key now;                      // the action's key afterwards
    std::optional<Action> other;  // swapped with
    // Compared only when `other` is set; the remaining rows fill it with Key::Count.
    Key other_now;
    const char* message;
  } cases[] = {
      {Action::SteerLeft, Key::J, Outcome::bound, Key::J, {}, Key::Count, "Steer left is now J."},
      {Action::SteerLeft, Key::D, Outcome::swapped, Key::D, Action::SteerRight, Key::A,
       "Steer left is now D; Steer right took A."},
      {Action::Pause, Key::Space, Outcome::swapped, Key::Space, Action::Park, Key::P,
       "Pause is now Space; Park / handbrake took P."},
      {Action::Throttle, Key::W, Outcome::unchanged, Key::W, {}, Key::Count, "Throttle stays on W."},
      {Action::Throttle,
       Key::Up,
       Outcome::refused,
       Key::W,
       {},
       Key::Count,
       "Up stays with the menus; Throttle keeps W."},
      {Action::Park,
       Key::Enter,
       Outcome::refused,
       Key::Space,
       {},
       Key::Count,
       "Enter stays with the menus; Park / handbrake keeps Space."},
      {Action::Reverse,
       Key::Escape,
       Outcome::refused,
       Key::S,
       {},
       Key::Count,
       "Escape stays with the menus; Brake / reverse keeps S."},
  };
  for (const Case& c : cases) {
    // New settings for each row, so the expected keys follow from the defaults alone and the order
    // of the rows does not matter.
    PlayerSettings s;
    const game::RebindResult r = game::rebind(s, c.action, c.key);
    EXPECT_EQ(r.outcome, c.outcome) << c.message;
    EXPECT_EQ(r.message, c.message);
    // For the refused and unchanged rows this shows that the old binding is still in place, not
    // just that the message says so.
    EXPECT_EQ(s.key(c.action), c.now) << c.message;
    EXPECT_EQ(r.other, c.other) << c.message;
    if (c.other) {
      EXPECT_EQ(s.key(*c.other), c.other_now) << c.message;
    }
  }
}

// A typed key counts as the key of the action it is bound to; an action's old key means nothing any more
// unless another action took it, and a key no action uses keeps its own meaning.
TEST(PlayerSettings, TheKeyMapMakesATypedKeyTheActionsOwn) {
  // The map turns a typed key into the default key of the action bound to it, so code that asks
  // for the default keys works with any binding. Here Throttle sits on S and Reverse on W, so
  // typing S reads as W and typing W reads as S, while A, which no action holds now, reads as
  // nothing.
  PlayerSettings s;
  game::rebind(s, Action::SteerLeft, Key::J);
  game::rebind(s, Action::Throttle, Key::S);  // swaps: Reverse takes W
  engine::Input input;
  input.set_key_map(s.key_map());
  struct Case {
    Key typed;
    Key means;  // Key::Count: nothing
  } cases[] = {{Key::J, Key::A}, {Key::A, Key::Count}, {Key::S, Key::W},        {Key::W, Key::S},
               {Key::M, Key::M}, {Key::Up, Key::Up},   {Key::Space, Key::Space}};
  for (const Case& c : cases) {
    input.set_typed_key(c.typed, true);
    // Looks at the whole keyboard, so a typed key that kept its old meaning beside the new one
    // fails too. In the Key::Count row no key may read as held.
    for (std::size_t k = 0; k < engine::kKeyCount; ++k)
      EXPECT_EQ(input.key(static_cast<Key>(k)), static_cast<Key>(k) == c.means)
          << engine::key_name(c.typed) << " held, " << engine::key_name(static_cast<Key>(k));
    // Letting go and closing the frame keeps this row's key from counting as held in the next row.
    input.set_typed_key(c.typed, false);
    input.end_frame();
  }
  // The axis is read through the map as well: J stands for A, which steers towards the negative
  // side.
  input.set_typed_key(Key::J, true);
  EXPECT_LT(input.axis("steer"), 0.0f) << "J steers left";
  // J is still held when the map changes, and from here on it means J and no longer A. A must then
  // report a release, otherwise code waiting for that release would treat the key as stuck.
  input.set_key_map(engine::identity_key_map());
  EXPECT_FALSE(input.key(Key::A)) << "a held key whose meaning changed counts as let go";
  EXPECT_TRUE(input.key_released(Key::A));
}

// Main menu with the settings dialog already open. The silent backend lets the tests read the
// master volume and mute without a sound device.
struct DialogWorld : test::MenuWorld {
  engine::AudioSystem* audio = nullptr;
  explicit DialogWorld(const std::string& tag) : test::MenuWorld(tag) {
    // Installed before the scene loads, so the audio system is in place by the time the menu's
    // components start.
    audio = &engine::AudioSystem::install(*world, std::make_unique<engine::SilentAudioBackend>());
    load("MainMenu");
    frames(2);
    // An EXPECT, because gtest's fatal checks return from the function and cannot be used in a
    // constructor. A test that depends on the open dialog has to assert it itself.
    EXPECT_TRUE(press("Canvas/Menu/SettingsBtn"));
    frames(1);
  }
  // Holds the key for one frame and lets it go for another, so the dialog sees a complete
  // keystroke and the next call starts with the key up.
  void type(Key key) {
    world->input().set_typed_key(key, true);
    frames(1);
    world->input().set_typed_key(key, false);
    frames(1);
  }
};

TEST(SettingsDialog, ChangesAreShownSavedAndPutToWork) {
  DialogWorld w("settings_dialog");
  ASSERT_TRUE(w.active("SettingsCanvas/SettingsDg"));
  EXPECT_EQ(label(w, "Volume/Value"), "80%");
  ASSERT_TRUE(w.press("SettingsCanvas/SettingsDg/Box/Volume/Down"));
  ASSERT_TRUE(w.press("SettingsCanvas/SettingsDg/Box/Sound/Button"));
  // Steering starts at 100 and reaches its limit of 150 before the eight presses are used up. Each
  // press must still succeed, so the button stays pressable at the limit.
  for (int i = 0; i < 8; ++i) ASSERT_TRUE(w.press("SettingsCanvas/SettingsDg/Box/Steering/Up"));
  ASSERT_TRUE(w.press("SettingsCanvas/SettingsDg/Box/Camera/Button"));
  EXPECT_EQ(label(w, "Ghost/Button/Label"), "On") << "missing: shown";
  ASSERT_TRUE(w.press("SettingsCanvas/SettingsDg/Box/Ghost/Button"));
  EXPECT_EQ(label(w, "Volume/Value"), "70%");
  EXPECT_EQ(label(w, "Sound/Button/Label"), "Off");
  EXPECT_EQ(label(w, "Steering/Value"), "150%") << "held at its top";
  EXPECT_EQ(label(w, "Camera/Button/Label"), "High");
  EXPECT_EQ(label(w, "Ghost/Button/Label"), "Off");
  // The dialog is still open here, so each change is saved when it is made and does not wait for
  // Back.
  EXPECT_EQ(w.key("Settings.Volume"), 70);
  EXPECT_EQ(w.key("Settings.Sound"), 0);
  EXPECT_EQ(w.key("Settings.Steering"), 150);
  EXPECT_EQ(w.key("Settings.Camera"), 1);
  EXPECT_EQ(w.key("ShowGhost"), 0);
  // The percentage becomes a factor, 70 to 0.7. Sound off sets the mute separately and leaves the
  // chosen volume alone.
  EXPECT_FLOAT_EQ(w.audio->master_volume(), 0.7f);
  EXPECT_TRUE(w.audio->master_mute());

  // The picture size goes round its four choices, each saved at once for the window to follow.
  const std::pair<const char*, int> picture[] = {{"Full", 1}, {"3/4", 2}, {"1/2", 3}, {"Auto", 0}};
  EXPECT_EQ(label(w, "Picture/Button/Label"), "Auto");
  // Starting from Auto (0), four presses store 1, 2, 3 and then 0 again, which proves that the
  // cycle wraps.
  for (const auto& [shown, stored] : picture) {
    ASSERT_TRUE(w.press("SettingsCanvas/SettingsDg/Box/Picture/Button"));
    EXPECT_EQ(label(w, "Picture/Button/Label"), shown);
    EXPECT_EQ(w.key("Settings.Picture"), stored) << shown;
    // The dialog's own copy has to agree with the store and the label, as all three are updated by
    // the same press.
    EXPECT_EQ(w.find("SettingsCanvas/SettingsDg")->find_component<game::SettingsDialog>()->settings().picture,
              static_cast<game::PictureSize>(stored));
  }

  // The Back button, and the back key, close it; the quit dialog does not come up behind it.
  ASSERT_TRUE(w.press("SettingsCanvas/SettingsDg/Box/BackBtn"));
  EXPECT_FALSE(w.active("SettingsCanvas/SettingsDg"));
  ASSERT_TRUE(w.press("Canvas/Menu/SettingsBtn"));
  // The back press is only recorded here; the dialog reacts to it in the following frame.
  w.world->input().press_back();
  w.frames(1);
  EXPECT_FALSE(w.active("SettingsCanvas/SettingsDg"));
  EXPECT_FALSE(w.active("Canvas/ExitDialogue")) << "one dialog at a time";
}

// Follows the wait for a new key through its three endings: a key is bound, Escape cancels, or a
// menu key is refused.
TEST(SettingsDialog, AKeyButtonTakesTheNextKeyAndEscapeCancels) {
  DialogWorld w("settings_dialog_keys");
  const std::string button = "SettingsCanvas/SettingsDg/Box/Keys/SteerLeft/Button";
  // Pressed by Enter: the Enter of that frame is not the new key.
  w.world->input().set_typed_key(Key::Enter, true);
  ASSERT_TRUE(w.press(button));
  w.frames(1);
  // The release of Enter must not end the wait either, so the prompt is still expected on the
  // button.
  w.world->input().set_typed_key(Key::Enter, false);
  EXPECT_EQ(label(w, "Keys/SteerLeft/Button/Label"), "Press a key");
  EXPECT_FALSE(w.find("SettingsCanvas/SettingsDg/Box/BackBtn")->find_component<engine::Button>()->interactive)
      << "the other buttons wait too";
  w.type(Key::J);
  EXPECT_EQ(label(w, "Keys/SteerLeft/Button/Label"), "J");
  EXPECT_EQ(label(w, "Status"), "Steer left is now J.");
  EXPECT_EQ(w.key("Settings.Key.SteerLeft"), 'J');
  // The buttons blocked during the wait have to work again once a key is taken, or the dialog
  // could not be left with Back.
  EXPECT_TRUE(w.find("SettingsCanvas/SettingsDg/Box/BackBtn")->find_component<engine::Button>()->interactive);

  ASSERT_TRUE(w.press("SettingsCanvas/SettingsDg/Box/Keys/Pause/Button"));
  // This frame passes before Escape is typed, so the key arrives while the dialog is already
  // waiting for it.
  w.frames(1);
  w.type(Key::Escape);
  EXPECT_EQ(label(w, "Status"), "Pause keeps P.");
  EXPECT_TRUE(w.active("SettingsCanvas/SettingsDg")) << "Escape cancelled the wait, not the dialog";
  EXPECT_FALSE(w.active("Canvas/ExitDialogue"));

  ASSERT_TRUE(w.press("SettingsCanvas/SettingsDg/Box/Keys/Pause/Button"));
  w.frames(1);
  w.type(Key::Up);
  EXPECT_EQ(label(w, "Status"), "Up stays with the menus; Pause keeps P.");
  // Zero stands for a key that was never stored. Neither this refusal nor the earlier binding of J
  // has written an entry for Pause.
  EXPECT_EQ(w.key("Settings.Key.Pause"), 0) << "nothing written for a refused key";
}

}  // namespace
