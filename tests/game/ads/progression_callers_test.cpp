// Every analytics progression event of the main flow, sent by the behaviour that owns it when the player
// gets there: the name and status the analytics client receives are checked, not the helper that builds them.
#include <gtest/gtest.h>

#include <functional>

#include "ads_world.h"
#include "game/gameplay/game_manager.h"
#include "game/gameplay/ui_manager.h"
#include "game/menus/main_menu_controller_script.h"

namespace {

using pkg::ProgressionEvent;
using pkg::ProgressionStatus;
using test::AdsWorld;

// The main flow's level manager on a given level, then its interface's result.
void main_result(AdsWorld& w, int level, void (game::UIManager::*result)()) {
  w.add<game::GameManager>("GameManager").currentLevel = level;
  auto& ui = w.add<game::UIManager>("UIManager");
  (ui.*result)();
}

TEST(ProgressionCallers, EachMainFlowEventIsSentByItsCallerWithItsExactNameAndStatus) {
  struct Row {
    const char* caller;
    std::function<void(AdsWorld&)> reach;  // what the player does to get the caller to send it
    const char* name;
    ProgressionStatus status;
  };
  const Row rows[] = {
      {"MainMenuControllerScript, play button",
       [](AdsWorld& w) { w.add<game::MainMenuControllerScript>("MainMenu").OnPlay(); }, "On Play",
       ProgressionStatus::Start},
      {"UIManager, level completed", [](AdsWorld& w) { main_result(w, 3, &game::UIManager::OnComplete); },
       "On Level3Complete", ProgressionStatus::Complete},
      {"UIManager, fifteenth level completed",
       [](AdsWorld& w) { main_result(w, 15, &game::UIManager::OnComplete); }, "On Level15Complete",
       ProgressionStatus::Complete},
      {"UIManager, level failed", [](AdsWorld& w) { main_result(w, 7, &game::UIManager::OnFail); },
       "On Level7Fail", ProgressionStatus::Fail},
  };
  for (const Row& row : rows) {
    AdsWorld w;
    row.reach(w);
    EXPECT_EQ(w.analytics.events(), (std::vector<ProgressionEvent>{{row.status, row.name}})) << row.caller;
  }
}

}  // namespace
