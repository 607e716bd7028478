// The autopilot starts the highest open level from the level screen even when that level's button sits in
// a part of the scrolling panel that only one of the two arrows brings into view.
#include <gtest/gtest.h>

#include "tests/scenario/scenario.h"

using scenario::Scenario;

TEST(AutopilotLevelPanel, StartsTheHighestOpenLevelWhereverItsButtonSits) {
  for (int open : {4, 5, 9, 15}) {
    SCOPED_TRACE("levels open: " + std::to_string(open));
    Scenario s("autopilot_level_panel");
    auto r = s.args({"--autoplay", "--exit-on-result", "--fps", "20", "--seconds", "600", "--set-key",
                     "IsFirstTime=1", "--set-key", "UnlockLevels=" + std::to_string(open)})
                 .run();
    ASSERT_EQ(r.exit_code, 0) << r.stderr_text;
    const auto& levels = r.report["autopilot"]["levels"];
    ASSERT_FALSE(levels.empty()) << "no level was started; the run ended in " << r.report["scene"];
    EXPECT_EQ(levels[0]["level"], open);
  }
}
