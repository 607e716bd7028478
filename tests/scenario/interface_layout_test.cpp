// Every screen and dialog of both flows, reached by script, read from the report's interface geometry: one
// modal dialog at a time, texts readable against what lies behind them and inside their rectangles, dialog
// titles above their buttons, and every control on the screen.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <cmath>
#include <regex>
#include <string>
#include <vector>

#include "tests/scenario/scenario.h"

using nlohmann::json;
using scenario::Scenario;

namespace {

// The least ratio WCAG level AA asks for normal-sized text.
constexpr double kMinContrast = 4.5;
// The report's rectangles are read in these units, as x, y, width and height with y growing
// downwards.
constexpr double kScreenW = 1280.0, kScreenH = 720.0;

// Expects sRGB channels from 0 to 1 and reads the first three. The weights add up to 1, so white
// gives 1 and black 0.
double luminance(const json& c) {
  // Undoes the sRGB curve first, because the weights hold for linear light. Very dark values lie
  // on the straight part of that curve.
  auto linear = [](double v) { return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
  return 0.2126 * linear(c[0].get<double>()) + 0.7152 * linear(c[1].get<double>()) +
         0.0722 * linear(c[2].get<double>());
}

// The order of the two colours does not matter. Black against white gives 1.05 / 0.05 = 21, and
// equal colours give 1.
double contrast(const json& a, const json& b) {
  const double la = luminance(a), lb = luminance(b);
  return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// The dialog an interface path belongs to, or "". The alert is a notice over play, not a modal dialog:
// the clock runs and the cart drives while it shows.
std::string dialog_of(const std::string& path) {
  // Compiled once, as it is used for every interface entry. The end anchor makes PauseDg a match
  // but not DialogCanvas, and the odd spellings are names the scenes really use, such as
  // PauseDialouge.
  static const std::regex dialog("(Dg|Dialogue|Dialouge|Dialog|MissionBox)$");
  std::string prefix;
  std::size_t start = 0;
  // For the last segment slash is the path's length, so start becomes one more than that and the
  // loop ends. An empty path makes one pass with an empty segment and returns "".
  while (start <= path.size()) {
    const std::size_t slash = std::min(path.find('/', start), path.size());
    const std::string segment = path.substr(start, slash - start);
    prefix += (prefix.empty() ? "" : "/") + segment;
    // Returns at the outermost match, so everything inside a dialog gives the same root:
    // SettingsCanvas/SettingsDg/Box/BackBtn gives SettingsCanvas/SettingsDg.
    if (segment != "AlertDg" && std::regex_search(segment, dialog)) return prefix;
    start = slash + 1;
  }
  return {};
}

// The added slash keeps the match to whole segments: Canvas/PauseDg does not take in a sibling
// whose name merely begins the same way.
bool under(const std::string& path, const std::string& root) {
  return path == root || path.rfind(root + "/", 0) == 0;
}

// Gives one message per finding, and an empty list for a screen in order. The first loop judges
// entries one by one and gathers the dialog roots; the checks after it need the whole list, since
// they compare dialogs with each other and titles with buttons.
std::vector<std::string> problems(const json& ui) {
  std::vector<std::string> out;
  std::vector<std::string> dialogs;
  for (const json& item : ui) {
    const std::string path = item["path"];
    // Each root is kept once, however many entries lie under it. This comes before the clipping
    // below, so a dialog counts as up even when this entry of it is clipped away.
    if (const std::string d = dialog_of(path); !d.empty() && std::find(dialogs.begin(), dialogs.end(), d) == dialogs.end())
      dialogs.push_back(d);
    const json& r = item["rect"];
    double x = r[0], y = r[1], w = r[2], h = r[3];
    if (item.contains("clip")) {  // the part a clip rectangle lets through; nothing of it may be visible
      const json& c = item["clip"];
      // The overlap of two rectangles: the larger of the near edges and the smaller of the far
      // ones. If they cross or touch, nothing is visible and the entry is skipped.
      const double x1 = std::max(x, c[0].get<double>()), y1 = std::max(y, c[1].get<double>());
      const double x2 = std::min(x + w, c[0].get<double>() + c[2].get<double>());
      const double y2 = std::min(y + h, c[1].get<double>() + c[3].get<double>());
      if (x2 <= x1 || y2 <= y1) continue;
      // From here on only the visible part counts, so a button in a scrolling panel is not
      // reported for what the panel hides. At x 1150 with width 100 and a clip ending at 1200, it
      // is judged as 50 wide.
      x = x1, y = y1, w = x2 - x1, h = y2 - y1;
    }
    // Half a unit of slack absorbs rounding in the layout. A control at x 1250 with width 80
    // reaches 1330, past 1280.5, and is reported.
    if (item.contains("interactive") && (x < -0.5 || y < -0.5 || x + w > kScreenW + 0.5 || y + h > kScreenH + 0.5))
      out.push_back(path + ": control outside the screen");
    // An empty text has nothing to read, so its colours and size are not judged.
    if (item["kind"] == "text" && !item["text"].get<std::string>().empty()) {
      const double ratio = contrast(item["color"], item["backing"]);
      if (ratio < kMinContrast)
        out.push_back(path + " \"" + item["text"].get<std::string>() + "\": contrast " + std::to_string(ratio));
      if (item["overflow"] == true) out.push_back(path + " \"" + item["text"].get<std::string>() + "\": overflows");
    }
  }
  // One message names all the dialogs, so three at once still count as one problem.
  if (dialogs.size() > 1) {
    std::string all;
    for (const std::string& d : dialogs) all += " " + d;
    out.push_back("modal dialogs at once:" + all);
  }
  for (const std::string& d : dialogs) {
    for (const json& title : ui) {
      const std::string tp = title["path"];
      // Only a last segment that is exactly Title counts. For a path without a slash, rfind gives
      // npos, adding 1 wraps to 0, and the whole path is compared.
      if (!under(tp, d) || tp.substr(tp.rfind('/') + 1) != "Title") continue;
      // The bottom edge is y plus height because y grows downwards.
      const double bottom = title["rect"][1].get<double>() + title["rect"][3].get<double>();
      // Each button that starts above the title's bottom edge gives its own message. A title at y
      // 300 with height 40 ends at 340, so a button at 200 is reported.
      for (const json& button : ui)
        if (button.contains("interactive") && under(button["path"], d) && button["rect"][1].get<double>() < bottom - 0.5)
          out.push_back(tp + ": title not above " + button["path"].get<std::string>());
    }
  }
  return out;
}

// Pushes the steps one by one, so a script of a single step is still an array with one element and
// not the step itself.
json steps(std::initializer_list<json> list) {
  json out = json::array();
  for (const json& s : list) out.push_back(s);
  return out;
}
// A generous limit, since the wait ends as soon as the object is active. If it is never met, the
// check for must_show reveals that the screen was not reached.
json wait(const std::string& path) { return {{"wait_active", path}, {"timeout", 60}}; }
json press(const std::string& path) { return {{"press", path}}; }
// The delay gives the screen time to settle after the last press, as the report shows the
// interface as it stands when the run ends.
json end(double after) { return {{"after", after}, {"end", true}}; }

struct Screen {
  const char* name;
  std::vector<std::string> args;
  // Left empty when the arguments alone bring the run to the screen and end it.
  json script;
  // Without this, a run stuck on an earlier, tidy screen would pass the layout checks under the
  // wrong name.
  const char* must_show;  // an object path the screen is about
};

// With this key saved, the scripts reach the main menu without a consent step.
const std::vector<std::string> kReturning = {"--set-key", "IsFirstTime=1"};
// Works on a copy, so the shared lists stay as they are for the other screens.
std::vector<std::string> with(std::vector<std::string> a, const std::vector<std::string>& more) {
  a.insert(a.end(), more.begin(), more.end());
  return a;
}
const std::vector<std::string> kLevelOne = {"--level", "1", "--vehicle", "1"};
const std::vector<std::string> kTemplate = {"--flow", "template"};

// Builds each script from a few shared openings, so a changed route through the menus or the
// briefing is mended in one place.
std::vector<Screen> screens() {
  const json to_vehicles = steps({wait("Canvas/Menu/PlayBtn"), press("Canvas/Menu/PlayBtn"), wait("Canvas/SelectBtn")});
  // Takes the opening by value and adds to that copy, so to_vehicles and playing can each serve
  // several screens.
  auto then = [](json a, std::initializer_list<json> more) {
    for (const json& s : more) a.push_back(s);
    return a;
  };
  const json briefed = steps({wait("Canvas/MissionBox/OkBtn"), end(2.0)});
  // Closes the briefing and drives for a second, so the level is in motion. The later pause
  // presses wait 1.6 s, longer than the throttle is held.
  const json playing = steps({wait("Canvas/MissionBox/OkBtn"), press("Canvas/MissionBox/OkBtn"), {{"after", 0.5}, {"drive", {{"throttle", 1}, {"seconds", 1}}}}});
  // Screens without a script are ended by --seconds or --exit-on-result. Those that combine
  // --autoplay with a script let the autopilot play up to the moment, and the script only waits
  // for it and ends the run.
  return {
      {"splash", {"--seconds", "0.5"}, json::array(), "Canvas/Header/Title"},
      {"consent", {}, steps({wait("Canvas/Consent/Dialog/YesBtn"), end(0.2)}), "Canvas/Consent/Dialog/YesBtn"},
      {"main_menu", kReturning, steps({wait("Canvas/Menu/PlayBtn"), end(0.2)}), "Canvas/Menu/PlayBtn"},
      {"quit_dialog", kReturning, steps({wait("Canvas/Menu/QuitBtn"), press("Canvas/Menu/QuitBtn"), end(0.2)}),
       "Canvas/ExitDialogue/Box/YesBtn"},
      {"settings", kReturning,
       steps({wait("Canvas/Menu/SettingsBtn"), press("Canvas/Menu/SettingsBtn"), end(0.2)}),
       "SettingsCanvas/SettingsDg/Box/BackBtn"},
      {"settings_waiting_for_a_key", kReturning,
       steps({wait("Canvas/Menu/SettingsBtn"), press("Canvas/Menu/SettingsBtn"),
              {{"after", 0.2}, {"press", "SettingsCanvas/SettingsDg/Box/Keys/Park/Button"}}, end(0.2)}),
       "SettingsCanvas/SettingsDg/Box/Status"},
      {"vehicles", kReturning, then(to_vehicles, {end(0.5)}), "Canvas/SelectBtn"},
      {"unlock_dialog", kReturning,
       then(to_vehicles, {{{"after", 0.5}, {"press", "Canvas/RightArrow"}}, {{"after", 0.3}, {"press", "Canvas/BuyBtn"}}, end(0.2)}),
       "DialogCanvas/BuyConfirmationDg/Box/UnlockBtn"},
      {"levels", kReturning,
       then(to_vehicles, {press("Canvas/SelectBtn"), wait("Canvas/ScrollView/Levels/Level_1"), end(0.5)}),
       "Canvas/ScrollView/Levels/Level_1"},
      {"levels_with_records",
       with(kReturning, {"--set-key", "UnlockLevels=2", "--set-key", "BestTime_L1_V1=13733", "--set-key",
                         "BestStars_L1_V1=3"}),
       then(to_vehicles, {press("Canvas/SelectBtn"), wait("Canvas/ScrollView/Levels/Level_1"), end(0.5)}),
       "Canvas/ScrollView/Levels/Level_1/Record/Time"},
      {"complete_against_a_record",
       with(kLevelOne, {"--autoplay", "--exit-on-result", "--fps", "30", "--seconds", "200", "--set-key",
                        "BestTime_L1_V1=5000", "--set-key", "BestStars_L1_V1=3"}),
       json::array(), "Canvas/CompleteDg/Record"},
      {"mission_briefing", kLevelOne, briefed, "Canvas/MissionBox/OkBtn"},
      {"driving", kLevelOne, then(playing, {end(1.5)}), "Canvas/GeneralUI/TimerText"},
      {"paused", kLevelOne, then(playing, {{{"after", 1.6}, {"press", "Canvas/GeneralUI/PauseBtn"}}, end(0.2)}),
       "Canvas/PauseDg/ResumeBtn"},
      {"settings_over_pause", kLevelOne,
       then(playing, {{{"after", 1.6}, {"press", "Canvas/GeneralUI/PauseBtn"}},
                      {{"after", 0.2}, {"press", "Canvas/PauseDg/SettingsBtn"}}, end(0.2)}),
       "SettingsCanvas/SettingsDg/Box/Keys/Pause/Button"},
      {"given_up", kLevelOne,
       then(playing, {{{"after", 1.6}, {"press", "Canvas/GeneralUI/PauseBtn"}}, {{"after", 0.2}, {"press", "Canvas/PauseDg/GiveUpBtn"}}, end(0.2)}),
       "Canvas/FailDg/RestartBtn"},
      {"time_up", with(kLevelOne, {"--seconds", "200"}), then(playing, {wait("Canvas/TimesUpDg"), end(0.2)}),
       "Canvas/TimesUpDg/RestartBtn"},
      {"complete", with(kLevelOne, {"--autoplay", "--exit-on-result", "--fps", "30", "--seconds", "200"}), json::array(),
       "Canvas/CompleteDg/NextBtn"},
      {"next_briefing", {"--level", "2", "--vehicle", "1", "--autoplay", "--fps", "30", "--seconds", "200"},
       steps({wait("Canvas/MissionBox/ContinueBtn"), {{"end", true}}}), "Canvas/MissionBox/ContinueBtn"},
      {"shopper_wait", {"--level", "2", "--vehicle", "1", "--autoplay", "--fps", "30", "--seconds", "200"},
       steps({wait("Canvas/TimeCheckerImg"), {{"after", 1.5}, {"end", true}}}), "Canvas/TimeCheckerImg/Fill"},
      {"template_menu", kTemplate, steps({wait("Canvas/PlayButton"), end(0.2)}), "Canvas/PlayButton"},
      {"template_levels", kTemplate,
       steps({wait("Canvas/PlayButton"), press("Canvas/PlayButton"), wait("Canvas/Levels/Level_01"), end(0.5)}),
       "Canvas/Levels/Level_01"},
      {"template_play", with(kTemplate, {"--level", "1", "--seconds", "4"}), json::array(), "Canvas/HUD/PauseBtn"},
      {"template_paused", with(kTemplate, {"--level", "1"}),
       steps({wait("Canvas/MissionBox/OkBtn"), press("Canvas/MissionBox/OkBtn"),
              {{"after", 1.0}, {"press", "Canvas/HUD/PauseBtn"}}, end(0.2)}),
       "Canvas/PauseDialouge/Panel/ResumeBtn"},
  };
}

// Accepts the object itself or something beneath it, as a container may be present only through
// its children.
bool shows(const json& ui, const std::string& path) {
  return std::any_of(ui.begin(), ui.end(), [&](const json& i) { return under(i["path"], path); });
}

TEST(InterfaceLayout, EveryScreenAndDialogIsReadableAndOneDialogIsUpAtATime) {
  for (const Screen& screen : screens()) {
    // The name differs per screen, so a failure can be traced to its run.
    Scenario s(std::string("layout_") + screen.name);
    s.args(screen.args);
    if (!screen.script.empty()) s.script(screen.script);
    auto r = s.run();
    // A failed run stops the whole loop, while the layout problems below are added up, so one pass
    // lists them for all the screens.
    ASSERT_EQ(r.exit_code, 0) << screen.name << ": " << r.stderr_text;
    const json& ui = r.report["ui"];
    ASSERT_TRUE(shows(ui, screen.must_show)) << screen.name << " did not reach " << screen.must_show;
    for (const std::string& p : problems(ui)) ADD_FAILURE() << screen.name << ": " << p;
  }
}

// The shopper's countdown disc: its fill reads against the disc it fills, and says what the wait is.
TEST(InterfaceLayout, TheShopperDiscFillsInAColourOfItsOwn) {
  Scenario s("layout_shopper_disc");
  auto r = s.args({"--level", "2", "--vehicle", "1", "--autoplay", "--fps", "30", "--seconds", "200"})
               .script(steps({wait("Canvas/TimeCheckerImg"), {{"after", 1.5}, {"end", true}}}))
               .run();
  ASSERT_EQ(r.exit_code, 0) << r.stderr_text;
  // These point into r.report, which has to stay alive and unchanged until the last check.
  const json* disc = nullptr;
  const json* fill = nullptr;
  for (const json& item : r.report["ui"]) {
    if (item["path"] == "Canvas/TimeCheckerImg") disc = &item;
    if (item["path"] == "Canvas/TimeCheckerImg/Fill") fill = &item;
  }
  ASSERT_TRUE(disc && fill) << "the disc is up while the shopper shops";
  // Ending 1.5 s into the wait catches the disc after it has begun to fill.
  EXPECT_GT((*fill)["fill"].get<double>(), 0.0) << "and it fills";
  // A lower limit than for texts, because the fill is a shape to be seen and not something to be
  // read.
  EXPECT_GE(contrast((*fill)["color"], (*disc)["color"]), 3.0) << "a fill that stands out from its disc";
  EXPECT_TRUE(shows(r.report["ui"], "Canvas/TimeCheckerImg/Label/Text"));
}

// Feeds problems() hand-made interface lists, so that a clean result on the real screens means
// something. No game is started.
TEST(InterfaceLayout, TheChecksCatchWhatAPlayerWouldMeet) {
  // The text is not empty, since an empty one would skip the contrast and overflow checks that the
  // rows are about.
  auto text = [](const char* path, json rect, json colour, json backing, bool overflow = false) {
    return json{{"path", path}, {"kind", "text"}, {"text", "Paused"}, {"rect", rect}, {"order", 0},
                {"color", colour}, {"backing", backing}, {"overflow", overflow}};
  };
  auto button = [](const char* path, json rect) {
    return json{{"path", path}, {"kind", "image"}, {"rect", rect}, {"order", 1}, {"interactive", true}};
  };
  // White against dark comes to about 19, well over the limit of 4.5, and white against light to
  // about 1.6.
  const json white = {1, 1, 1}, dark = {0.05, 0.05, 0.1}, light = {0.8, 0.8, 0.8};
  // json::array, not braces alone: a brace list of one json is that json itself under some compilers.
  struct Case {
    const char* why;
    json ui;
    // An exact count rather than a yes or no: each faulty row breaks one rule, so a second message
    // would mean that another check fired wrongly.
    std::size_t problems;
  } cases[] = {
      {"a dialog as it should be", json::array({text("Canvas/PauseDg/Title", {0, 100, 100, 40}, white, dark),
                                    button("Canvas/PauseDg/ResumeBtn", {0, 200, 100, 40})}), 0},
      {"a title below its button", json::array({text("Canvas/PauseDg/Title", {0, 300, 100, 40}, white, dark),
                                    button("Canvas/PauseDg/ResumeBtn", {0, 200, 100, 40})}), 1},
      {"white on a light floor",
       json::array({text("Canvas/GeneralUI/TimerText", {0, 0, 100, 40}, white, light)}), 1},
      {"a text too long for its box",
       json::array({text("Canvas/GeneralUI/TimerText", {0, 0, 100, 40}, white, dark, true)}), 1},
      {"a control past the edge", json::array({button("Canvas/GeneralUI/PauseBtn", {1250, 10, 80, 80})}), 1},
      {"two dialogs", json::array({button("Canvas/PauseDg/ResumeBtn", {0, 200, 100, 40}),
                       button("Canvas/FailDg/RestartBtn", {0, 300, 100, 40})}), 1},
      {"the alert over play is no dialog", json::array({button("Canvas/MissionBox/OkBtn", {0, 200, 100, 40}),
                                            button("Canvas/AlertDg/OkBtn", {0, 300, 100, 40})}), 0},
  };
  for (const Case& c : cases) EXPECT_EQ(problems(c.ui).size(), c.problems) << c.why;
}

}  // namespace

namespace {

// An image listed under the same path is passed over, so the caller gets the text's own words.
std::string text_of(const json& ui, const std::string& path) {
  for (const json& item : ui)
    if (item["path"] == path && item["kind"] == "text") return item["text"];
  return "<not shown>";
}

TEST(InterfaceLayout, TheHudTellsTheLevelAndTheResultSaysWhatWasEarnedAndTheTimeUsed) {
  Scenario s("layout_result_summary");
  auto r = s.args({"--level", "1", "--vehicle", "1", "--autoplay", "--exit-on-result", "--fps", "30", "--seconds", "200"}).run();
  ASSERT_EQ(r.exit_code, 0) << r.stderr_text;
  const json& ui = r.report["ui"];
  const json& played = r.report["autopilot"]["levels"][0];
  ASSERT_EQ(played["result"], "complete");
  EXPECT_EQ(text_of(ui, "Canvas/GeneralUI/ObjectivePanel/LevelText"), "Level 1");
  // The run starts without a seeded balance, so what is saved at the end is what this level
  // earned.
  const long coins = scenario::saved_key(r.report, "GameEconomy");
  // Rounded to the nearest second, not cut off, to match the dialog: 13.7 s used counts as 14.
  const int used = static_cast<int>(std::lround(played["time_limit"].get<double>() - played["time_left"].get<double>()));
  char clock[16];
  // Minutes and seconds, each with two digits: 75 s prints 01:15.
  std::snprintf(clock, sizeof clock, "%02d:%02d", used / 60, used % 60);
  EXPECT_EQ(text_of(ui, "Canvas/CompleteDg/Summary"), "Coins earned: " + std::to_string(coins) + "\nTime used: " + clock);
  EXPECT_NE(text_of(ui, "Canvas/GeneralUI/ObjectivePanel/ObjectiveText"), "") << "the leg's instruction";
}

}  // namespace

namespace {

TEST(InterfaceLayout, TheSplashBarFillsTowardsTheNextScene) {
  // Starts outside the range of a fill, so a bar missing from the report fails the comparison
  // below.
  double fill[2] = {-1.0, -1.0};
  // Both moments lie within the six-second wait, so the splash must still be the current scene.
  const char* seconds[2] = {"1.5", "4.5"};
  // The report holds only the state at the end of a run, so each reading takes a run of its own.
  for (int i = 0; i < 2; ++i) {
    Scenario s(std::string("layout_splash_") + std::to_string(i));
    auto r = s.args({"--seconds", seconds[i]}).run();
    ASSERT_EQ(r.exit_code, 0) << r.stderr_text;
    ASSERT_EQ(r.report["scene"], "Splash");
    for (const json& item : r.report["ui"])
      if (item["path"] == "Canvas/Progress/Fill") fill[i] = item["fill"].get<double>();
  }
  // The fill is the elapsed share of the wait: 1.5 / 6 = 0.25 and 4.5 / 6 = 0.75. The tolerance of
  // 0.05 amounts to 0.3 s.
  EXPECT_NEAR(fill[0], 1.5 / 6.0, 0.05) << "a quarter of the six-second wait";
  EXPECT_NEAR(fill[1], 4.5 / 6.0, 0.05);
}

}  // namespace

namespace {

// The alert comes up while the cart is driven: it has to say what happened and leave the road ahead (the
// middle of the view) clear. Read from the level interface as the scene places it (anchors at the top).
TEST(InterfaceLayout, TheHitAlertSaysWhatHappenedAndKeepsClearOfTheRoadAhead) {
  std::ifstream in(std::string(MALLCART_SOURCE_DIR) + "/assets/levels/main/interface.json");
  // With exceptions turned off, a malformed file gives a discarded value, which the next line
  // reports as a plain test failure.
  const json doc = json::parse(in, nullptr, false);
  ASSERT_FALSE(doc.is_discarded());
  // Points into doc, so doc has to outlive it.
  const json* alert = nullptr;
  for (const json& child : doc["object"]["children"])
    if (child["name"] == "AlertDg") alert = &child;
  ASSERT_NE(alert, nullptr);
  // Stays empty if there is no Title with a Text component, and the search for the word then
  // fails.
  std::string said;
  for (const json& child : (*alert)["children"])
    for (const json& c : child["components"])
      if (c["type"] == "Text" && child["name"] == "Title") said = c["text"];
  EXPECT_NE(said.find("shopper"), std::string::npos) << "says what happened, not only \"" << said << "\"";
  for (const json& c : (*alert)["components"]) {
    if (c["type"] != "UiRect") continue;
    // With both anchors equal, size is the strip's real size. With different anchors it would
    // stretch with the screen and the sums below would not hold.
    ASSERT_EQ(c["anchor_min"], c["anchor_max"]) << "a fixed-size strip";
    // A rectangle that names no pivot is placed by its middle.
    const double pivot_y = c.contains("pivot") ? c["pivot"][1].get<double>() : 0.5;
    // The anchor's height on the screen plus the offset gives the pivot point, and the share of
    // the height above it is taken off. With the anchor at 0, an offset of 150, a height of 80 and
    // a pivot of 0.5, the top is 110 and the bottom 190.
    const double top = c["anchor_min"][1].get<double>() * kScreenH + c["offset"][1].get<double>() -
                       pivot_y * c["size"][1].get<double>();
    const double bottom = top + c["size"][1].get<double>();
    // The limit is 720 * 0.4 = 288, which keeps the strip out of the middle of the view.
    EXPECT_LT(bottom, kScreenH * 0.4) << "above the road ahead";
    EXPECT_GT(top, 90.0) << "below the top bar";
  }
}

}  // namespace
