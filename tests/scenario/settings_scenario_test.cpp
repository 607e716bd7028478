// The settings dialog played through the real binary: opened by script from the main menu and from the
// pause dialog, a change saved under its own key and read again at the next start, and a damaged value
// told in the log. The splash gives way to a key after its first second, not before.
#include <gtest/gtest.h>

#include <string>

#include "tests/scenario/scenario.h"

using nlohmann::json;
using scenario::Scenario;

namespace {

// Each inner pair starts with a string, so nlohmann::json builds an object here and not an array
// of arrays: {"wait_active": path, "timeout": 60}.
json wait(const std::string& path) { return {{"wait_active", path}, {"timeout", 60}}; }
json press(const std::string& path, double after = 0.1) { return {{"after", after}, {"press", path}}; }
json end(double after = 0.2) { return {{"after", after}, {"end", true}}; }

const std::string kDialog = "SettingsCanvas/SettingsDg";
// Ends with a slash so that control names can be appended directly. It is built from kDialog,
// which therefore has to be defined above it.
const std::string kBox = kDialog + "/Box/";

// Returns the text of the first matching text item. The placeholder for a missing one equals no
// expected label, so the comparison fails with a readable message instead of an exception.
std::string text_of(const json& ui, const std::string& path) {
  for (const json& item : ui)
    if (item["path"] == path && item["kind"] == "text") return item["text"];
  return "<not shown>";
}

// Matches an item of whatever kind, unlike text_of, so it also works for buttons and whole
// dialogs.
bool shown(const json& ui, const std::string& path) {
  for (const json& item : ui)
    if (item["path"] == path) return true;
  return false;
}

// Follows one change all the way: into the store, onto the open dialog, through a second start,
// and finally into how the cart drives.
TEST(SettingsScenario, AChangeIsSavedShownAndReadAgainAtTheNextStart) {
  Scenario s("settings_saved");
  auto r = s.args({"--set-key", "IsFirstTime=1", "--seconds", "20"})
               .script(json::array({wait("Canvas/Menu/SettingsBtn"), press("Canvas/Menu/SettingsBtn"),
                                    press(kBox + "Steering/Up"), press(kBox + "Keys/Throttle/Button"),
                                    {{"after", 0.1}, {"key_down", "I"}}, {{"after", 0.05}, {"key_up", "I"}},
                                    press(kBox + "Camera/Button"), end()}))
               .run();
  ASSERT_EQ(r.exit_code, 0) << r.stderr_text;
  // The script presses Up once; the store then holds the plain number 110, which the dialog shows
  // as "110%".
  EXPECT_EQ(scenario::saved_key(r.report, "Settings.Steering"), 110);
  // The key is stored as its character code, so 'I' is compared as the number 73.
  EXPECT_EQ(scenario::saved_key(r.report, "Settings.Key.Throttle"), 'I');
  EXPECT_EQ(scenario::saved_key(r.report, "Settings.Camera"), 1);
  // -1 is the fallback of saved_key and here means that the report has no such key.
  EXPECT_EQ(scenario::saved_key(r.report, "Settings.Volume"), -1) << "an untouched setting is not written";
  const json& ui = r.report["ui"];
  EXPECT_EQ(text_of(ui, kBox + "Steering/Value"), "110%");
  EXPECT_EQ(text_of(ui, kBox + "Keys/Throttle/Button/Label"), "I");
  EXPECT_EQ(text_of(ui, kBox + "Status"), "Throttle is now I.");
  EXPECT_FALSE(shown(ui, "Canvas/ExitDialogue")) << "one dialog";

  // The next start reads them: the dialog opens on them, and I drives the cart in a level.
  auto again = s.reset_args()
                   .args({"--set-key", "IsFirstTime=1", "--seconds", "20"})
                   .script(json::array({wait("Canvas/Menu/SettingsBtn"), press("Canvas/Menu/SettingsBtn"), end()}))
                   .run();
  // This start passes no setting on the command line, so the labels below can only come from the
  // store.
  ASSERT_EQ(again.exit_code, 0) << again.stderr_text;
  EXPECT_EQ(text_of(again.report["ui"], kBox + "Keys/Throttle/Button/Label"), "I");
  EXPECT_EQ(text_of(again.report["ui"], kBox + "Camera/Button/Label"), "High");

  auto drive = [&](const char* key) {
    return s.reset_args()
        .args({"--level", "1", "--vehicle", "1", "--seconds", "30"})
        .script(json::array({wait("Canvas/MissionBox/OkBtn"), press("Canvas/MissionBox/OkBtn", 0.5),
                             {{"after", 0.5}, {"key_down", key}}, {{"after", 2.0}, {"key_up", key}}, end(0.0)}))
        .run();
  };
  // Both keys go through the same script; the key is the only difference between the two runs.
  for (const char* key : {"I", "W"}) {
    auto played = drive(key);
    ASSERT_EQ(played.exit_code, 0) << played.stderr_text;
    double speed = -1.0;
    // Only an active vehicle whose path begins with ConfiguredVehicles/ counts; rfind with
    // position 0 is a prefix test.
    for (const json& v : played.report["vehicles"])
      if (v["active"] == true && v["path"].get<std::string>().rfind("ConfiguredVehicles/", 0) == 0) speed = v["speed_kmh"];
    if (std::string(key) == "I")
      EXPECT_GT(speed, 5.0) << "the bound key drives";
    else
      EXPECT_LT(speed, 1.0) << "W, no longer bound, does not";
  }
}

// The value 400 is replaced only for use: the dialog shows the default of 80, while the store
// still holds 400 at the end of the run.
TEST(SettingsScenario, ADamagedValueIsToldAndTheDefaultUsed) {
  Scenario s("settings_damaged");
  auto r = s.args({"--set-key", "IsFirstTime=1", "--set-key", "Settings.Volume=400", "--seconds", "20"})
               .script(json::array({wait("Canvas/Menu/SettingsBtn"), press("Canvas/Menu/SettingsBtn"), end()}))
               .run();
  ASSERT_EQ(r.exit_code, 0) << r.stderr_text;
  EXPECT_TRUE(scenario::logged(r.report, "settings: \"Settings.Volume\" holds 400, not 0..100; using 80"));
  EXPECT_NE(r.stderr_text.find("settings: \"Settings.Volume\" holds 400"), std::string::npos)
      << "and on stderr";
  EXPECT_EQ(text_of(r.report["ui"], kBox + "Volume/Value"), "80%");
  EXPECT_EQ(scenario::saved_key(r.report, "Settings.Volume"), 400) << "kept until the player sets it";
}

TEST(SettingsScenario, FromThePauseDialogItTakesItsPlaceAndGivesItBack) {
  Scenario s("settings_paused");
  // The common way into the settings dialog from a paused level. Both runs below start with it and
  // differ only in how they end.
  const json to_settings = json::array({wait("Canvas/MissionBox/OkBtn"), press("Canvas/MissionBox/OkBtn", 0.5),
                                        press("Canvas/GeneralUI/PauseBtn", 1.0), press("Canvas/PauseDg/SettingsBtn", 0.2)});
  auto open = s.args({"--level", "1", "--vehicle", "1", "--seconds", "30"})
                  .script([&] {
                    // Works on a copy, because the second run needs the same opening steps without
                    // this run's end step.
                    json steps = to_settings;
                    steps.push_back(end());
                    return steps;
                  }())
                  .run();
  ASSERT_EQ(open.exit_code, 0) << open.stderr_text;
  EXPECT_TRUE(shown(open.report["ui"], kBox + "Title"));
  EXPECT_FALSE(shown(open.report["ui"], "Canvas/PauseDg")) << "one dialog at a time";
  // Opening the settings hides the pause dialog but must not start the clock again.
  EXPECT_EQ(open.report["time_scale"], 0.0) << "the level stays paused";

  auto closed = s.reset_args()
                    .args({"--level", "1", "--vehicle", "1", "--seconds", "30"})
                    .script([&] {
                      json steps = to_settings;
                      // The back key is pressed once. It has to close the settings only, leaving
                      // the pause dialog on screen.
                      steps.push_back({{"after", 0.2}, {"back", true}});
                      steps.push_back(end());
                      return steps;
                    }())
                    .run();
  ASSERT_EQ(closed.exit_code, 0) << closed.stderr_text;
  EXPECT_FALSE(shown(closed.report["ui"], kDialog));
  EXPECT_TRUE(shown(closed.report["ui"], "Canvas/PauseDg/ResumeBtn")) << "the back key returns to the pause dialog";
}

TEST(SplashSkip, AKeyAfterTheFirstSecondLoadsTheNextSceneAtOnce) {
  struct Case {
    // Both in seconds. A negative key_at means that the run gets no input at all.
    double key_at, run_for;
    const char* scene;
    // The default lets the rows that use a key leave this field out.
    bool click = false;
  } cases[] = {
      {0.5, 1.5, "Splash"},         // too early: ignored, and the held key does not count later
      {1.2, 1.5, "Consent"},        // skipped
      {1.2, 1.5, "Consent", true},  // a click skips too
      {-1.0, 5.5, "Splash"},        // no key: the whole wait
  };
  for (const Case& c : cases) {
    Scenario s("splash_skip");
    json steps = json::array();
    if (c.key_at >= 0 && c.click) steps.push_back({{"time", c.key_at}, {"pointer_down", {640, 360}}});
    // No key_up follows, so the key stays down until the run ends. In the first row it is held
    // from 0.5 s past the one-second mark to 1.5 s, and the splash must still be there.
    if (c.key_at >= 0 && !c.click) steps.push_back({{"time", c.key_at}, {"key_down", "Space"}});
    s.args({"--seconds", std::to_string(c.run_for)});
    // The row without input leaves the steps empty and runs without --script.
    if (!steps.empty()) s.script(steps);
    auto r = s.run();
    ASSERT_EQ(r.exit_code, 0) << r.stderr_text;
    EXPECT_EQ(r.report["scene"], c.scene) << "key at " << c.key_at;
  }
}

}  // namespace
