// Plays the real binary in a window (Xvfb, Mesa's software rasteriser): the main menu, vehicle selection and
// a level, each saved as a screenshot, and checks that the pictures show a game rather than a blank window.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "engine/render/image.h"
#include "tests/support/scratch_dir.h"
#include "tests/support/shell.h"

namespace {

namespace fs = std::filesystem;
using nlohmann::json;


const fs::path& work_dir() {
  static const fs::path dir = testsupport::make_scratch_dir("window-play");
  return dir;
}

struct WindowRun : testsupport::BinaryRun {
  engine::Image shot;
};

// One windowed run of `frames` fixed frames in a fresh data dir, ending in a screenshot. A 640 x 360 window
// shows the same scene and interface as the default one at a quarter of the software rasteriser's fill work,
// which halves this test on a two-core machine.
WindowRun play(const std::string& name, std::vector<std::string> args, long frames, const json& script = nullptr) {
  WindowRun run;
  if (work_dir().empty()) {
    run.stderr_text = "no scratch directory could be made";
    return run;
  }
  const fs::path dir = work_dir() / name;
  fs::create_directories(dir);
  args.insert(args.end(), {"--data-dir", (dir / "data").string(), "--frames", std::to_string(frames), "--report",
                           (dir / "report.json").string(), "--screenshot", (dir / "shot.png").string(),
                           "--set-key", "IsFirstTime=1", "--width", "640", "--height", "360"});
  if (!script.is_null()) {
    std::ofstream(dir / "script.json") << script.dump(1);
    args.insert(args.end(), {"--script", (dir / "script.json").string()});
  }
  static_cast<testsupport::BinaryRun&>(run) = testsupport::run_binary(MALLCART_BINARY, args, dir);
  if (auto img = engine::read_png((dir / "shot.png").string())) run.shot = std::move(*img);
  return run;
}

// A picture of a game: many colours, none of them covering nearly everything.
void expect_real_content(const engine::Image& img, const std::string& what) {
  ASSERT_GT(img.width, 0) << what << ": no screenshot";
  std::set<std::uint32_t> colours;
  std::map<std::uint32_t, std::size_t> counts;
  for (int y = 0; y < img.height; y += 2)
    for (int x = 0; x < img.width; x += 2) {
      const glm::u8vec4 c = img.at(x, y);
      const std::uint32_t key = (c.r >> 3) << 10 | (c.g >> 3) << 5 | (c.b >> 3);
      colours.insert(key);
      ++counts[key];
    }
  std::size_t top = 0, total = 0;
  for (auto& [key, n] : counts) {
    top = std::max(top, n);
    total += n;
  }
  EXPECT_GT(colours.size(), 64u) << what << ": too few colours for a drawn scene";
  EXPECT_LT(double(top) / double(total), 0.9) << what << ": one colour covers most of the picture";
}

// Share of pixels whose colour differs noticeably inside [x0, x1) x [y0, y1) (fractions of the picture).
double changed(const engine::Image& a, const engine::Image& b, double x0, double y0, double x1, double y1) {
  if (a.width != b.width || a.height != b.height || a.width == 0) return 0.0;
  std::size_t differ = 0, total = 0;
  for (int y = int(y0 * a.height); y < int(y1 * a.height); ++y)
    for (int x = int(x0 * a.width); x < int(x1 * a.width); ++x) {
      const glm::ivec4 d = glm::abs(glm::ivec4(a.at(x, y)) - glm::ivec4(b.at(x, y)));
      differ += d.r + d.g + d.b > 48;
      ++total;
    }
  return double(differ) / double(total);
}

std::string scene_of(const WindowRun& r) { return r.report.is_object() ? r.report.value("scene", "") : ""; }

class WindowPlay : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    menu_ = new WindowRun(play("menu", {"--scene", "MainMenu"}, 90));
    selection_ = new WindowRun(play("selection", {"--scene", "MainMenu"}, 240,
                              json::array({{{"frame", 30}, {"press", "Canvas/Menu/PlayBtn"}}})));
  }
  static void TearDownTestSuite() {
    delete menu_;
    delete selection_;
  }
  static WindowRun* menu_;
  static WindowRun* selection_;
};
WindowRun* WindowPlay::menu_ = nullptr;
WindowRun* WindowPlay::selection_ = nullptr;

TEST_F(WindowPlay, TheMainMenuAndVehicleSelectionShowTheirScenesAndInterfaces) {
  ASSERT_EQ(menu_->exit_code, 0) << menu_->stderr_text;
  EXPECT_EQ(scene_of(*menu_), "MainMenu");
  expect_real_content(menu_->shot, "main menu");
  ASSERT_EQ(selection_->exit_code, 0) << selection_->stderr_text;
  EXPECT_EQ(scene_of(*selection_), "VehicleSelection") << "the play button leads to vehicle selection";
  expect_real_content(selection_->shot, "vehicle selection");
  // The screens' titles and buttons differ: the upper band with the titles and the lower band with the
  // buttons both change between the two scenes.
  EXPECT_GT(changed(menu_->shot, selection_->shot, 0.0, 0.0, 1.0, 0.25), 0.05);
  EXPECT_GT(changed(menu_->shot, selection_->shot, 0.0, 0.6, 1.0, 1.0), 0.05);
}

TEST_F(WindowPlay, DrivingALevelMovesThe3DView) {
  // Same frames, same level; only the driver's input differs, so what changes is the driving. Both flows'
  // levels open with a mission box whose button starts the clock. The template level also has on-screen
  // pedals: holding its GO button with the pointer drives as a finger on a phone does.
  const json start = {{"wait_active", "Canvas/MissionBox/OkBtn"}, {"timeout", 60}};
  const json ok = {{"press", "Canvas/MissionBox/OkBtn"}};
  const json axes = {{"after", 0.1}, {"drive", {{"throttle", 1}, {"steer", 0.2}, {"seconds", 5}}}};
  const json pedal = {{"after", 0.1}, {"pointer_down", {1170, 610}}};
  struct Level {
    const char* name;
    std::vector<std::string> args;
    json drive;
  } levels[] = {{"mall", {"--level", "1", "--vehicle", "1"}, axes},
                {"template", {"--flow", "template", "--level", "1"}, axes},
                {"template_pedal", {"--flow", "template", "--level", "1"}, pedal}};
  std::map<std::string, WindowRun> idle;  // by flow arguments
  for (const Level& level : levels) {
    SCOPED_TRACE(level.name);
    std::string key;
    for (const std::string& a : level.args) key += a + " ";
    if (!idle.count(key)) idle[key] = play(std::string(level.name) + "_idle", level.args, 600, json::array({start, ok}));
    const WindowRun& still = idle[key];
    const WindowRun moving =
        play(std::string(level.name) + "_drive", level.args, 600, json::array({start, ok, level.drive}));
    ASSERT_EQ(still.exit_code, 0) << still.stderr_text;
    ASSERT_EQ(moving.exit_code, 0) << moving.stderr_text;
    EXPECT_EQ(scene_of(moving), "GamePlay");
    expect_real_content(still.shot, "level, standing");
    expect_real_content(moving.shot, "level, driving");
    EXPECT_GT(changed(still.shot, moving.shot, 0.0, 0.15, 1.0, 0.75), 0.1) << "the mall moved past the follow camera";
    EXPECT_GT(changed(menu_->shot, moving.shot, 0.0, 0.0, 1.0, 1.0), 0.3) << "a level looks unlike the menu";
  }
}

TEST(WindowAdverts, AShownAdvertCoversTheScreenTakesTapsAndClosesWithItsButton) {
  // The demo screen's interstitial has loaded by frame 240; a tap in the middle of the advert must not close
  // it, the close button in the top-right corner does.
  const json steps = json::array({{{"frame", 240}, {"press", "Canvas/ShowInterstitial"}},
                                  {{"frame", 300}, {"pointer_down", {640, 360}}},
                                  {{"frame", 302}, {"pointer_up", {640, 360}}},
                                  {{"frame", 330}, {"pointer_down", {1216, 64}}},
                                  {{"frame", 332}, {"pointer_up", {1216, 64}}}});
  const WindowRun shown = play("advert_shown", {"--scene", "AdsDemo"}, 320, steps);
  const WindowRun closed = play("advert_closed", {"--scene", "AdsDemo"}, 400, steps);
  ASSERT_EQ(shown.exit_code, 0) << shown.stderr_text;
  ASSERT_EQ(closed.exit_code, 0) << closed.stderr_text;
  auto closes = [](const WindowRun& r) {
    int n = 0;
    for (const json& line : r.report.value("ads", json::array()))
      n += line.value("call", "") == "close" && line.value("by", "") == "player";
    return n;
  };
  EXPECT_EQ(closes(shown), 0) << "a tap on the advert itself does not close it";
  EXPECT_EQ(closes(closed), 1) << "the close button closes it";
  ASSERT_GT(shown.shot.width, 0);
  // The house advert's dark backdrop fills the corners and its close button is a light disc.
  const glm::u8vec4 corner = shown.shot.at(10, shown.shot.height - 10);
  EXPECT_LT(int(corner.r) + corner.g + corner.b, 150);
  const glm::u8vec4 button = shown.shot.at(shown.shot.width * 1190 / 1280, shown.shot.height * 40 / 720);
  EXPECT_GT(int(button.r) + button.g + button.b, 600);
  EXPECT_GT(changed(shown.shot, closed.shot, 0.0, 0.0, 1.0, 1.0), 0.15) << "closing it shows the screen again";
}

// The runs leave nothing behind; MALLCART_KEEP_SCENARIOS keeps their pictures and logs for a look.
class CleanUp : public ::testing::Environment {
 public:
  void TearDown() override {
    if (work_dir().empty()) return;
    if (std::getenv("MALLCART_KEEP_SCENARIOS")) {
      std::printf("window runs kept in %s\n", work_dir().c_str());
      return;
    }
    std::error_code ec;
    fs::remove_all(work_dir(), ec);
  }
};
const auto* const kCleanUp = ::testing::AddGlobalTestEnvironment(new CleanUp);

}  // namespace
