// Every screen and dialog of both flows in a real window (Xvfb, Mesa's software rasteriser), reached by
// script in four runs of the binary, each saving its pictures along the way; each picture is checked for
// what the player must see there: the dialog's panel and its buttons, the guidance arrow, the HUD's dark
// backing, the shopper disc's orange fill.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <nlohmann/json.hpp>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "engine/render/image.h"
#include "tests/support/scratch_dir.h"
#include "tests/support/shell.h"

namespace {

namespace fs = std::filesystem;
using nlohmann::json;


// Removed, with every run's pictures, when the test process ends.
const fs::path& work_dir() {
  // Made on the first call, which comes from runs() while it builds the shopper run's screenshot
  // path, so the directory exists before the threads start. Later calls from the threads and the
  // tests get the same directory.
  static const testsupport::ScratchDir dir("window-screens");
  return dir.path();
}

// One run's input and result in one object: the constructor sets what to run, and play() later
// fills in the inherited exit code, error text and report.
struct WindowRun : testsupport::BinaryRun {
  // The script is initialised with parentheses on purpose: braces can make nlohmann's json wrap
  // the step array in another array.
  WindowRun(std::string n, std::vector<std::string> a, json s)
      : name(std::move(n)), args(std::move(a)), script(std::move(s)) {}
  // Also the run's directory under work_dir(), so it must be unique among the runs and equal to
  // Screen::run for the pictures to be found.
  std::string name;
  std::vector<std::string> args;
  json script;
};

// One windowed run in a fresh data dir; the script's screenshot steps write beside it. 640 x 360 shows the
// same interface as the design's 1280 x 720 at a quarter of the fill work.
void play(WindowRun& run) {
  // Without this return an empty path would put the run's files in a directory relative to the
  // current one.
  if (work_dir().empty()) {
    run.stderr_text = "no scratch directory could be made";
    return;
  }
  const fs::path dir = work_dir() / run.name;
  // Must come before the script is written, as std::ofstream makes no directories and fails
  // without a word.
  fs::create_directories(dir);
  // The temporary stream closes at the end of this statement, so the script is complete on disk
  // before the binary starts.
  std::ofstream(dir / "script.json") << run.script.dump(1);
  std::vector<std::string> args = run.args;
  // The frame count is an upper bound for a run whose script or result does not end it sooner. At
  // the 20 frames per second that each run asks for, 4000 frames are 200 seconds, longer than the
  // 120 seconds a single wait() may take.
  args.insert(args.end(), {"--data-dir", (dir / "data").string(), "--frames", "4000", "--report",
                           (dir / "report.json").string(), "--script", (dir / "script.json").string(),
                           "--width", "640", "--height", "360", "--ad-fill", "0"});
  // Assigns through the base class so that only the result part is replaced; name, args and script
  // stay as they were.
  static_cast<testsupport::BinaryRun&>(run) = testsupport::run_binary(MALLCART_BINARY, args, dir);
}

// Nested pairs that each begin with a string become a json object, here one step with two keys.
// The generous timeout covers the main run's wait for the level's time to run out.
json wait(const std::string& path) { return {{"wait_active", path}, {"timeout", 120}}; }
json press(const std::string& path) { return {{"press", path}}; }
// The name must match a Screen::name, since the picture test opens that name plus ".png" in the
// run's directory.
json shot(const std::string& name, double after) { return {{"after", after}, {"screenshot", name + ".png"}}; }

// The runs, all started at once; the pictures they leave are named after the screens.
std::vector<WindowRun> runs() {
  // Steps build on the screen the previous ones left, so their order matters: in the main run the
  // quit and unlock dialogs are closed again before the next button is pressed, and LeftArrow
  // undoes RightArrow before SelectBtn. After the restart nothing drives the cart, so the clock
  // runs out and TimesUpDg opens. The shopper run has no "end" step; --exit-on-result finishes it,
  // and its last picture needs a full path because it comes from an argument and not from a script
  // step.
  return {
      {"main",
       {"--fps", "20"},
       json::array({shot("splash", 1.0),
                    wait("Canvas/Consent/Dialog/YesBtn"),
                    shot("consent", 0.3),
                    press("Canvas/Consent/Dialog/YesBtn"),
                    wait("Canvas/Menu/PlayBtn"),
                    shot("main_menu", 0.5),
                    press("Canvas/Menu/QuitBtn"),
                    shot("quit_dialog", 0.3),
                    press("Canvas/ExitDialogue/Box/NoBtn"),
                    {{"after", 0.2}, {"press", "Canvas/Menu/PlayBtn"}},
                    wait("Canvas/SelectBtn"),
                    shot("vehicles", 0.5),
                    press("Canvas/RightArrow"),
                    {{"after", 0.3}, {"press", "Canvas/BuyBtn"}},
                    shot("unlock_dialog", 0.3),
                    press("DialogCanvas/BuyConfirmationDg/Box/LaterBtn"),
                    {{"after", 0.2}, {"press", "Canvas/LeftArrow"}},
                    {{"after", 0.3}, {"press", "Canvas/SelectBtn"}},
                    wait("Canvas/ScrollView/Levels/Level_1"),
                    shot("levels", 0.5),
                    press("Canvas/ScrollView/Levels/Level_1"),
                    wait("Canvas/MissionBox/OkBtn"),
                    shot("briefing", 2.5),
                    press("Canvas/MissionBox/OkBtn"),
                    {{"after", 0.5}, {"drive", {{"throttle", 1}, {"seconds", 1}}}},
                    shot("driving", 1.5),
                    press("Canvas/GeneralUI/PauseBtn"),
                    shot("paused", 0.2),
                    press("Canvas/PauseDg/GiveUpBtn"),
                    shot("failed", 0.3),
                    press("Canvas/FailDg/RestartBtn"),
                    wait("Canvas/MissionBox/OkBtn"),
                    press("Canvas/MissionBox/OkBtn"),
                    wait("Canvas/TimesUpDg"),
                    shot("time_up", 0.3),
                    {{"end", true}}})},
      // The autopilot takes dialogs at once: the complete dialog is the picture the run ends on.
      {"shopper",
       {"--fps", "20", "--level", "2", "--vehicle", "1", "--autoplay", "--exit-on-result", "--screenshot",
        (work_dir() / "shopper" / "complete.png").string()},
       json::array({wait("Canvas/TimeCheckerImg"), shot("shopper_disc", 1.5)})},
      // Straight on with a little right steer, level 8's cart meets a shopper within six seconds.
      {"hit",
       {"--fps", "20", "--level", "8", "--vehicle", "1"},
       json::array({wait("Canvas/MissionBox/OkBtn"),
                    press("Canvas/MissionBox/OkBtn"),
                    {{"after", 0.1}, {"drive", {{"throttle", 1}, {"steer", 0.2}, {"seconds", 6}}}},
                    {{"wait_active", "Canvas/AlertDg"}, {"timeout", 20}},
                    shot("alert", 0.0),
                    {{"end", true}}})},
      {"template",
       {"--fps", "20", "--flow", "template"},
       json::array({wait("Canvas/PlayButton"),
                    shot("template_menu", 0.3),
                    press("Canvas/PlayButton"),
                    wait("Canvas/Levels/Level_01"),
                    shot("template_levels", 0.5),
                    press("Canvas/Levels/Level_01"),
                    wait("Canvas/MissionBox/OkBtn"),
                    shot("template_briefing", 0.3),
                    press("Canvas/MissionBox/OkBtn"),
                    shot("template_play", 1.0),
                    press("Canvas/HUD/PauseBtn"),
                    shot("template_paused", 0.3),
                    {{"end", true}}})},
  };
}

// A region in design pixels (1280 x 720, y down), scaled to the picture.
struct Box {
  // The right and bottom edges are exclusive: x0 and y0 belong to the box, x1 and y1 do not.
  int x0, y0, x1, y1;
};
using Pixel = std::function<bool(glm::u8vec4)>;

// Multiplies before dividing so that the integer scaling keeps its precision. In a 640 x 360
// picture the box {130, 12, 410, 90} becomes x 65 to 205 and y 6 to 45, which is 140 x 39 = 5460
// pixels. Boxes must stay within 1280 x 720, as the scaled coordinates go straight to at().
double share(const engine::Image& img, Box b, const Pixel& is) {
  std::size_t hit = 0, total = 0;
  for (int y = b.y0 * img.height / 720; y < b.y1 * img.height / 720; ++y)
    for (int x = b.x0 * img.width / 1280; x < b.x1 * img.width / 1280; ++x) {
      hit += is(img.at(x, y));
      ++total;
    }
  // A box that scales to no pixels counts as 0, which fails any check with a positive threshold
  // instead of dividing by zero.
  return total ? double(hit) / double(total) : 0.0;
}

// The interface's colours, loosely: enough to tell a panel from the floor and a green button from a blue one.
const Pixel dark = [](glm::u8vec4 c) { return c.r < 60 && c.g < 60 && c.b < 75; };
const Pixel yellow = [](glm::u8vec4 c) { return c.r > 200 && c.g > 150 && c.b < 100; };
// Overlaps with yellow: (220, 170, 50) passes both. A check therefore proves that enough pixels
// fit its colour, not that they fit no other.
const Pixel orange = [](glm::u8vec4 c) { return c.r > 210 && c.g > 100 && c.g < 190 && c.b < 80; };
// Green, red and blue compare channels with each other rather than with fixed levels, so shaded
// buttons still count: (60, 140, 70) is green. The sums are done in int, so adding to a bright
// channel does not wrap at 255.
const Pixel green = [](glm::u8vec4 c) { return c.g > c.r + 40 && c.g > c.b + 20; };
const Pixel red = [](glm::u8vec4 c) { return c.r > c.g + 80 && c.r > c.b + 60; };
const Pixel blue = [](glm::u8vec4 c) { return c.b > c.r + 60 && c.b > c.g + 20; };

struct Check {
  const char* what;
  Box box;
  // Points at one of the colour constants above, which outlive every Check.
  const Pixel* pixel;
  double at_least;  // share of the box
};

// Run and name together locate the picture: "main" and "splash" give main/splash.png under
// work_dir().
struct Screen {
  const char* run;
  const char* name;
  std::vector<Check> checks;
};

std::vector<Screen> screens() {
  // The checks named here are copied into each screen that shows the same element, so changing a
  // box or threshold changes it for all of them.
  const Check hud_timer{"the timer's dark backing", {130, 12, 410, 90}, &dark, 0.6};
  const Check hud_coins{"the coins' dark backing", {1075, 12, 1265, 85}, &dark, 0.5};
  const Check pedals{"the dark pedal discs", {880, 540, 1000, 640}, &dark, 0.5};
  // Below one half because the same box also holds the dialog's text and buttons, which are not
  // dark.
  const Check dialog{"the dialog's panel", {330, 150, 950, 560}, &dark, 0.45};
  // Thresholds follow how much of its box an element fills. The guidance arrow needs only 0.02 of
  // a box that scales to 60 x 50 pixels, so 60 yellow pixels are enough. The shopper disc is
  // tested twice over one box, for orange and for dark, so a disc that is wholly filled or wholly
  // empty fails.
  return {
      {"main",
       "splash",
       {{"the title", {420, 40, 860, 120}, &yellow, 0.15},
        {"the bar's fill", {430, 612, 850, 632}, &yellow, 0.05}}},
      {"main",
       "consent",
       {{"the dialog's panel", {270, 130, 1010, 590}, &dark, 0.45},
        {"yes", {690, 505, 930, 565}, &green, 0.6},
        {"no", {350, 505, 590, 565}, &red, 0.6}}},
      {"main",
       "main_menu",
       {{"play", {70, 190, 390, 250}, &green, 0.6}, {"more games", {70, 295, 390, 345}, &blue, 0.5}}},
      {"main",
       "quit_dialog",
       {{"the dialog's panel", {370, 220, 910, 500}, &dark, 0.45},
        {"yes", {670, 410, 870, 460}, &red, 0.5},
        {"no", {410, 410, 610, 460}, &blue, 0.5}}},
      {"main",
       "vehicles",
       {{"the title", {40, 95, 400, 140}, &yellow, 0.1},
        {"the right arrow", {1155, 310, 1235, 410}, &blue, 0.5},
        {"select", {990, 610, 1230, 670}, &green, 0.5}}},
      {"main",
       "unlock_dialog",
       {{"the dialog's panel", {350, 210, 930, 510}, &dark, 0.45},
        {"unlock", {670, 420, 890, 475}, &green, 0.5}}},
      {"main",
       "levels",
       {{"level 1", {170, 280, 360, 460}, &blue, 0.5}, {"a locked level", {420, 280, 600, 460}, &dark, 0.5}}},
      {"main",
       "briefing",
       {{"the mission box", {260, 220, 1020, 500}, &dark, 0.45}, {"ok", {545, 435, 735, 480}, &blue, 0.5}}},
      {"main",
       "driving",
       {{"the guidance arrow at the left edge", {0, 190, 120, 290}, &yellow, 0.02},
        {"the arrow's dark plate", {80, 250, 330, 285}, &dark, 0.5},
        hud_timer,
        hud_coins,
        pedals}},
      {"main", "paused", {dialog, {"resume", {320, 385, 520, 440}, &blue, 0.5}, hud_timer}},
      {"main", "failed", {dialog, {"restart", {420, 385, 620, 440}, &blue, 0.5}}},
      {"main", "time_up", {dialog, {"restart", {420, 385, 620, 440}, &blue, 0.5}}},
      {"shopper",
       "shopper_disc",
       {{"the disc's orange fill", {580, 540, 700, 650}, &orange, 0.08},
        {"the disc's dark rest", {580, 540, 700, 650}, &dark, 0.15},
        hud_timer}},
      {"shopper", "complete", {dialog, {"next", {320, 430, 520, 480}, &blue, 0.5}}},
      {"hit",
       "alert",
       {{"the red alert strip", {380, 205, 780, 255}, &red, 0.5},
        {"its ok", {815, 210, 865, 250}, &blue, 0.5},
        hud_timer}},
      {"template", "template_menu", {{"play", {460, 350, 820, 440}, &green, 0.5}}},
      {"template", "template_levels", {{"level 1", {300, 170, 440, 300}, &blue, 0.5}}},
      {"template", "template_briefing", {dialog, {"ok", {520, 465, 760, 535}, &green, 0.5}}},
      {"template",
       "template_play",
       {{"the timer's backing", {520, 10, 760, 70}, &dark, 0.6},
        {"the health bar", {40, 64, 340, 84}, &green, 0.5}}},
      {"template",
       "template_paused",
       {{"the dialog's panel", {360, 140, 920, 580}, &dark, 0.45},
        {"resume", {480, 260, 800, 335}, &blue, 0.5}}},
  };
}

class WindowScreens : public ::testing::Test {
 protected:
  // Plays every run once for the whole suite; both tests then only read the results.
  static void SetUpTestSuite() {
    // The vector is complete before the first thread starts and must not grow while they run,
    // because each thread holds a reference to its element.
    runs_ = new std::vector<WindowRun>(runs());
    std::vector<std::thread> threads;
    // Since r is itself a reference, the capture binds to the vector's element and not to the loop
    // variable. Each thread writes only its own run, so no lock is needed.
    for (WindowRun& r : *runs_) threads.emplace_back([&r] { play(r); });
    // Every thread must be joined before the vector of threads is destroyed, or the process
    // terminates; it also ensures that all reports and pictures are finished before a test reads
    // them.
    for (std::thread& t : threads) t.join();
  }
  static void TearDownTestSuite() { delete runs_; }
  static std::vector<WindowRun>* runs_;
};
std::vector<WindowRun>* WindowScreens::runs_ = nullptr;

TEST_F(WindowScreens, EveryRunReachesItsScreensWithoutAWaitTimingOut) {
  for (const WindowRun& r : *runs_) {
    SCOPED_TRACE(r.name);
    // Checked first so that a failed run shows its error output; the assertion ends the test, so
    // later runs are not looked at.
    ASSERT_EQ(r.exit_code, 0) << r.stderr_text;
    ASSERT_TRUE(r.report.is_object());
    // rfind with position 0 matches only at the start of the line: a log line beginning with
    // "script:" fails the test, while one that has it further in passes.
    for (const json& line : r.report["log"])
      EXPECT_EQ(line.get<std::string>().rfind("script:", 0), std::string::npos) << line;
  }
}

TEST_F(WindowScreens, EachPictureShowsWhatThePlayerMustSeeThere) {
  for (const Screen& s : screens()) {
    SCOPED_TRACE(s.name);
    const fs::path file = work_dir() / s.run / (std::string(s.name) + ".png");
    auto img = engine::read_png(file.string());
    // A missing or unreadable picture ends the whole test here, whereas a colour share that is too
    // low is reported and the remaining checks go on.
    ASSERT_TRUE(img) << img.error().text();
    for (const Check& c : s.checks) {
      // For the timer's backing, at least 0.6 of 5460 pixels, that is 3276, must be dark.
      const double got = share(*img, c.box, *c.pixel);
      EXPECT_GE(got, c.at_least) << c.what << " (" << file.string() << ")";
    }
  }
}

}  // namespace
