// A play in the real binary's window, driven by key presses (xdotool, under Xvfb) and recorded as it runs
// on real frame times, replays with every second's state as recorded: headless, and in the window again.
// The best earlier play of a level drives beside the player as a see-through ghost cart.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <glm/geometric.hpp>
#include <sstream>
#include <string>

#include "app/replay_file.h"
#include "engine/scene/input.h"
#include "tests/support/scratch_dir.h"
#include "tests/support/shell.h"

namespace {

namespace fs = std::filesystem;

using testsupport::quoted;
using testsupport::slurp;

int shell(const std::string& command) {
  const int status = std::system(("bash -c " + quoted(command)).c_str());
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(WindowReplay, AKeyDrivenWindowPlayReplaysAsRecorded) {
  ASSERT_EQ(shell("command -v xdotool >/dev/null"), 0)
      << "xdotool is missing (scripts/bootstrap installs it)";
  testsupport::ScratchDir dir("window-replay");
  ASSERT_FALSE(dir.path().empty());
  const std::string game = quoted(MALLCART_BINARY), file = (dir / "play.mcreplay").string();
  // SIGTERM closes the window as its close button does; the play is written as the run ends.
  const std::string play =
      game + " --level 2 --vehicle 1 --data-dir " + quoted((dir / "data").string()) +
      " --set-key IsFirstTime=1 --width 640 --height 360 --record " + quoted(file) +
      " 2>/dev/null & pid=$!\n"
      "w=$(timeout 60 xdotool search --sync --name Mallcart | head -1)\n"
      "xdotool windowfocus --sync \"$w\" 2>/dev/null\n"
      "sleep 2; xdotool key --delay 250 Return Return Return\n"
      "xdotool keydown Up; sleep 2; xdotool keydown Right; sleep 0.7; xdotool keyup Right\n"
      "sleep 0.5; xdotool keyup Up; sleep 0.5; kill -TERM $pid; wait $pid";
  ASSERT_EQ(shell(play), 0);

  auto recorded = app::replay::read_file(file);
  ASSERT_TRUE(recorded) << recorded.error().text();
  int up = 0, right = 0;
  bool uneven = false;  // real frame times, not a fixed step
  for (const app::replay::Frame& f : recorded->frames) {
    uneven |= f.delta_ticks != recorded->frames.front().delta_ticks;
    for (const app::replay::Event& e : f.events) {
      if (e.kind != app::replay::Event::Kind::KeyDown) continue;
      up += e.key == static_cast<int>(engine::Key::Up);
      right += e.key == static_cast<int>(engine::Key::Right);
    }
  }
  EXPECT_EQ(up, 1);
  EXPECT_EQ(right, 1);
  EXPECT_TRUE(uneven);
  ASSERT_GE(recorded->samples.size(), 3u);
  const glm::vec3 moved = recorded->samples.back().cart_position - recorded->samples.front().cart_position;
  EXPECT_GT(glm::length(moved), 2.0f) << "the keys did not drive the cart";

  const std::string out = (dir / "out.txt").string();
  const std::string checked =
      std::to_string(recorded->samples.size()) + " seconds checked, every state as recorded";
  EXPECT_EQ(shell(game + " replay " + quoted(file) + " --headless >" + quoted(out)), 0);
  EXPECT_NE(slurp(out).find(checked), std::string::npos) << slurp(out);
  EXPECT_EQ(shell(game + " replay " + quoted(file) + " >" + quoted(out) + " 2>/dev/null"), 0);
  EXPECT_NE(slurp(out).find(checked), std::string::npos) << slurp(out);
}

TEST(WindowGhost, TheBestPlayOfTheLevelIsDrawnUnlessTheSavedKeyTurnsItOff) {
  testsupport::ScratchDir dir("window-ghost");
  ASSERT_FALSE(dir.path().empty());
  const std::string game = quoted(MALLCART_BINARY), data = quoted((dir / "data").string());
  ASSERT_EQ(
      shell(game + " --headless --level 1 --vehicle 1 --autoplay --exit-on-result --seconds 200 --data-dir " +
            data + " >/dev/null"),
      0);
  // The player closes the mission text and waits; a second later the ghost's play is well on its way.
  std::ofstream(dir / "script.json")
      << R"([{"frame": 290, "key_down": "Enter"}, {"frame": 292, "key_up": "Enter"},
             {"frame": 330, "key_down": "Enter"}, {"frame": 332, "key_up": "Enter"}])";
  auto shot = [&](const std::string& name, int shown) {
    const fs::path png = dir / (name + ".png");
    EXPECT_EQ(shell(game + " --level 1 --vehicle 1 --frames 350 --width 320 --height 240 --data-dir " + data +
                    " --script " + quoted((dir / "script.json").string()) + " --set-key ShowGhost=" +
                    std::to_string(shown) + " --screenshot " + quoted(png.string()) + " --report " +
                    quoted((dir / (name + ".json")).string()) + " 2>/dev/null"),
              0);
    return slurp(png);
  };
  const std::string off = shot("off", 0), off_again = shot("off-again", 0), on = shot("on", 1);
  ASSERT_FALSE(off.empty());
  EXPECT_TRUE(off == off_again) << "the same frames drew different pictures";
  EXPECT_FALSE(on == off) << "no ghost was drawn";
  EXPECT_NE(slurp(dir / "on.json").find("ghost: the best play so far"), std::string::npos);
}

}  // namespace
