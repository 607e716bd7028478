// The window's picture size: the command-line flag wins, a run that must repeat its pictures draws full size,
// and a real-time play follows the player's Picture setting.
#include "app/render_scale_choice.h"

#include <gtest/gtest.h>

namespace app {
namespace {

using game::PictureSize;

// Puts one table of option sets and picture choices through render_scale_for and compares both
// halves of the answer, the automatic switch and the fixed scale. Each option set is a copy of a
// default play with one field changed, so a failing row points at that field. Every override is
// paired with a picture choice that would give another answer on its own.
TEST(RenderScaleChoice, TheFlagWinsRepeatableRunsDrawFullSizeAndPlayFollowsThePlayer) {
  RunOptions play;
  RunOptions fixed_half = play;
  fixed_half.render_scale = 0.5f;
  RunOptions flag_auto = play;
  flag_auto.render_scale_auto = true;
  RunOptions frames = play;
  frames.frames = 120;
  RunOptions shot = play;
  shot.screenshot_file = "x.png";
  RunOptions script = play;
  script.script_file = "x.script";
  struct Case {
    const char* what;
    const RunOptions& options;
    PictureSize chosen;
    bool automatic;
    float fixed;
  } cases[] = {
      {"play, Auto", play, PictureSize::automatic, true, 1.0f},
      {"play, Full", play, PictureSize::full, false, 1.0f},
      {"play, 3/4", play, PictureSize::three_quarters, false, 0.75f},
      {"play, 1/2", play, PictureSize::half, false, 0.5f},
      {"--render-scale 0.5 over Auto", fixed_half, PictureSize::automatic, false, 0.5f},
      {"--render-scale 0.5 over Full", fixed_half, PictureSize::full, false, 0.5f},
      {"--render-scale auto over 1/2", flag_auto, PictureSize::half, true, 1.0f},
      {"fixed frames, 1/2", frames, PictureSize::half, false, 1.0f},
      {"fixed frames, Auto", frames, PictureSize::automatic, false, 1.0f},
      {"screenshot, 3/4", shot, PictureSize::three_quarters, false, 1.0f},
      {"script, Auto", script, PictureSize::automatic, false, 1.0f},
  };
  for (const Case& c : cases) {
    const engine::RenderScaleSettings s = render_scale_for(c.options, c.chosen);
    // Both halves count in automatic rows too: the auto flag over 1/2 must give a fixed scale of
    // 1.0, not a leftover 0.5.
    EXPECT_EQ(s.automatic, c.automatic) << c.what;
    EXPECT_FLOAT_EQ(s.fixed, c.fixed) << c.what;
  }
}

}  // namespace
}  // namespace app
