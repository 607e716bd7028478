// The main flow's menus played by the real binary from the splash on a fresh data directory, by button path.
#include <gtest/gtest.h>

#include <algorithm>

#include "tests/scenario/scenario.h"

using nlohmann::json;
using scenario::Scenario;

namespace {

// The splash hands over after 6 s of game time: 360 frames at the default 60 frames per second.
constexpr int kSplashFrames = 360;

// The delay passed as after comes before the press, so a step's pause belongs to the step itself
// and not to the one that follows it; a delay of 0 asks for the press straight after the previous
// step.
json press(const std::string& path, double after = 0.2) { return {{"after", after}, {"press", path}}; }
json wait(const std::string& path) { return {{"wait_active", path}, {"timeout", 30}}; }

// The whole path must match, so a parent or child of the wanted element doesn't count. Each ui
// entry has to carry a path, because the const operator[] can't add a missing key.
bool drawn(const json& report, const std::string& path) {
  for (const auto& item : report["ui"])
    if (item["path"] == path) return true;
  return false;
}

// Keeps load order and repeats, so comparing the result with a list checks the exact route,
// including a scene that was loaded twice.
std::vector<std::string> scenes(const json& report) {
  return report["scenes_loaded"].get<std::vector<std::string>>();
}

// Script problems (a wait that timed out, a press with nothing to press) are logged by the runner.
void expect_script_clean(const json& report) {
  for (const auto& line : report["log"]) {
    const std::string text = line.get<std::string>();
    // With a start position of 0, rfind can only match at the beginning of the line, so a message
    // that merely mentions script: further on passes. EXPECT lets the loop go on and report each
    // offending line.
    EXPECT_EQ(text.rfind("script:", 0), std::string::npos) << text;
  }
}

// An array of two steps, usable as a whole script or as one part of script(), which splices it in.
const json kAcceptConsent =
    json::array({wait("Canvas/Consent/Dialog"), press("Canvas/Consent/Dialog/YesBtn")});

// Flattens one level: an array part adds its steps, while an object part is wrapped in an array
// and added as one step. For example, kAcceptConsent followed by one wait and one press gives four
// steps in a flat list.
json script(std::initializer_list<json> parts) {
  json steps = json::array();
  for (const json& part : parts)
    for (const json& step : part.is_array() ? part : json::array({part})) steps.push_back(step);
  return steps;
}

// The four runs share one Scenario and their order matters: the saved yes makes the consent screen
// pass straight on, so the unanswered and declined runs have to come before the accepted one.
TEST(MenusFlow, TheFirstStartAsksForConsentAYesIsKeptAndLaterStartsPassStraightOn) {
  Scenario s("menus_consent");
  // 360 + 10 = 370 frames, which leaves ten frames after the splash for the next scenes to load.
  const std::string just_after_splash = std::to_string(kSplashFrames + 10);

  auto first = s.args({"--frames", just_after_splash}).run();
  ASSERT_EQ(first.exit_code, 0) << first.stderr_text;
  EXPECT_EQ(first.report["scene"], "Consent");
  EXPECT_TRUE(drawn(first.report, "Canvas/Consent/Dialog/YesBtn"));
  EXPECT_EQ(scenario::saved_key(first.report, "IsFirstTime"), -1) << "nothing saved before an answer";

  auto declined = s.reset_args()
                      .args({"--frames", "600"})
                      .script(script({wait("Canvas/Consent/Dialog"), press("Canvas/Consent/Dialog/NoBtn")}))
                      .run();
  ASSERT_EQ(declined.exit_code, 0) << declined.stderr_text;
  expect_script_clean(declined.report);
  EXPECT_EQ(declined.report["scene"], "MainMenu");
  EXPECT_EQ(scenario::saved_key(declined.report, "IsFirstTime"), -1) << "a no is not remembered";

  auto accepted = s.reset_args().args({"--frames", "600"}).script(kAcceptConsent).run();
  ASSERT_EQ(accepted.exit_code, 0) << accepted.stderr_text;
  expect_script_clean(accepted.report);
  EXPECT_EQ(accepted.report["scene"], "MainMenu");
  EXPECT_EQ(scenario::saved_key(accepted.report, "IsFirstTime"), 1);
  EXPECT_EQ(scenes(accepted.report), (std::vector<std::string>{"Splash", "Consent", "MainMenu"}));

  // No answer is scripted here, so reaching the main menu in the same 370 frames that left the
  // first run on the consent screen shows that the saved yes was read.
  auto again = s.reset_args().args({"--frames", just_after_splash}).run();
  ASSERT_EQ(again.exit_code, 0) << again.stderr_text;
  EXPECT_EQ(again.report["scene"], "MainMenu") << "the consent screen passed straight on";
  EXPECT_EQ(scenes(again.report), (std::vector<std::string>{"Splash", "Consent", "MainMenu"}));
  for (const auto& r : {first.report, declined.report, accepted.report, again.report}) {
    const auto& lines = r["analytics"];
    // Reading type with a default lets entries without that key count as no match instead of
    // throwing.
    EXPECT_TRUE(std::any_of(lines.begin(), lines.end(), [](const json& l) {
      return l.value("type", "") == "initialize";
    })) << "the analytics client starts on every start";
  }
}

TEST(MenusFlow, MainMenuToVehicleToLevelToGamePlaySavesTheChoices) {
  Scenario s("menus_to_gameplay");
  // Starting with 2500 and ending with 500 means one charge of 2000. The second UnlockBtn press
  // follows with no delay, to try for a double charge before the screen reloads.
  auto r = s.args({"--frames", "1500", "--set-key", "GameEconomy=2500"})
               .script(script(
                   {kAcceptConsent, wait("Canvas/Menu/PlayBtn"), press("Canvas/Menu/PlayBtn"),
                    // Buy the second cart with coins; the screen reloads at the first cart.
                    wait("Canvas/SelectBtn"), press("Canvas/RightArrow"), press("Canvas/BuyBtn"),
                    press("DialogCanvas/BuyConfirmationDg/Box/UnlockBtn"),
                    press("DialogCanvas/BuyConfirmationDg/Box/UnlockBtn", 0), wait("Canvas/SelectBtn"),
                    press("Canvas/RightArrow", 0.5), press("Canvas/SelectBtn"), wait("Canvas/ScrollView"),
                    press("Canvas/ScrollView/Levels/Level_2"), press("Canvas/ScrollView/Levels/Level_1")}))
               .run();
  ASSERT_EQ(r.exit_code, 0) << r.stderr_text;
  expect_script_clean(r.report);
  EXPECT_EQ(r.report["scene"], "GamePlay");
  // VehicleSelection is listed twice because the purchase reloads it. The reload returns to the
  // first cart, hence the second RightArrow press before selecting.
  EXPECT_EQ(scenes(r.report), (std::vector<std::string>{"Splash", "Consent", "MainMenu", "VehicleSelection",
                                                        "VehicleSelection", "LevelSelection", "GamePlay"}));
  EXPECT_EQ(scenario::saved_key(r.report, "VehicleNumber"), 2);
  // Level_2 is pressed first, so a locked level that reacted would show up here as a saved 2.
  EXPECT_EQ(scenario::saved_key(r.report, "LevelNumber"), 1) << "level 2 is locked on a fresh store";
  EXPECT_EQ(scenario::saved_key(r.report, "UnlockLevels"), 1);
  EXPECT_EQ(scenario::saved_key(r.report, "GameEconomy"), 500) << "the second tap did not charge again";
  EXPECT_EQ(scenario::saved_key(r.report, "Cart_1"), 1);
  EXPECT_EQ(scenario::saved_key(r.report, "Cart_2"), 1);
  EXPECT_TRUE(scenario::logged(r.report, "VehicleSelected = 2"));
  const auto& events = r.report["analytics"];
  EXPECT_TRUE(std::any_of(events.begin(), events.end(),
                          [](const json& e) { return e.value("name", "") == "On Play"; }));
}

TEST(MenusFlow, BackKeysAndBackButtonsGoWhereTheyShould) {
  Scenario s("menus_back");
  // The longer delay of 1.0 after each ignored back key gives a wrong scene change time to happen,
  // which would then show in the scene list or as a press with no target.
  auto r =
      s.args({"--frames", "2400"})
          .script(script({kAcceptConsent,
                          wait("Canvas/Menu/PlayBtn"),
                          // Main menu: Escape opens the quit dialog, its no button closes it.
                          {{"after", 0.2}, {"key_down", "Escape"}},
                          {{"after", 0.1}, {"key_up", "Escape"}},
                          wait("Canvas/ExitDialogue"),
                          press("Canvas/ExitDialogue/Box/NoBtn"),
                          press("Canvas/Menu/PlayBtn"),
                          // Vehicle selection: the back key does nothing; select goes on.
                          wait("Canvas/SelectBtn"),
                          {{"after", 0.2}, {"back", true}},
                          press("Canvas/SelectBtn", 1.0),
                          // Level selection: the back key does nothing; back returns to vehicle selection.
                          wait("Canvas/ScrollView"),
                          {{"after", 0.2}, {"back", true}},
                          press("Canvas/BackBtn", 1.0),
                          // Vehicle selection again: back returns to the main menu.
                          wait("Canvas/SelectBtn"),
                          press("Canvas/BackBtn"),
                          // Main menu: the device's back key opens the quit dialog too.
                          wait("Canvas/Menu/PlayBtn"),
                          {{"after", 0.2}, {"back", true}},
                          wait("Canvas/ExitDialogue")}))
          .run();
  ASSERT_EQ(r.exit_code, 0) << r.stderr_text;
  expect_script_clean(r.report);
  EXPECT_EQ(scenes(r.report), (std::vector<std::string>{"Splash", "Consent", "MainMenu", "VehicleSelection",
                                                        "LevelSelection", "VehicleSelection", "MainMenu"}));
  EXPECT_EQ(r.report["scene"], "MainMenu");
  // Opening the dialog loads no scene, so the scene checks can't see it; only the list of drawn
  // elements can.
  EXPECT_TRUE(drawn(r.report, "Canvas/ExitDialogue/Box/NoBtn")) << "left open at the end of the run";
}

TEST(MenusFlow, TheQuitDialogsYesEndsTheGame) {
  Scenario s("menus_quit");
  auto r = s.args({"--frames", "5000"})
               .script(script({kAcceptConsent, wait("Canvas/Menu/PlayBtn"), press("Canvas/Menu/QuitBtn"),
                               wait("Canvas/ExitDialogue"), press("Canvas/ExitDialogue/Box/YesBtn")}))
               .run();
  ASSERT_EQ(r.exit_code, 0) << r.stderr_text;
  expect_script_clean(r.report);
  EXPECT_EQ(r.report["scene"], "MainMenu");
  // A run that ignored the button would go on to the 5000 frame limit, and the scene would be
  // MainMenu either way, so the frame count is what tells a real quit from a run that simply
  // ended.
  EXPECT_LT(r.report["frames"].get<int>(), 1000) << "the run ended on the yes button";
}

}  // namespace
