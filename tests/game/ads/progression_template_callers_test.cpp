// Every analytics progression event of the template flow, sent through the facade by the behaviour that
// owns it when the player gets there.
#include <gtest/gtest.h>

#include <functional>

#include "ads_world.h"
#include "engine/store/settings_store.h"
#include "game/core/saved_keys.h"
#include "game/template/game_manager_script.h"
#include "game/template/level_selection.h"
#include "game/template/main_menu.h"
#include "game/template/start_next_scene.h"
#include "game/template/ui_manager_script.h"

namespace {

using pkg::ProgressionEvent;
using pkg::ProgressionStatus;
using test::AdsWorld;

// The template level manager plays the level saved in "CurrentLevel" (0-based) out of its twelve; its
// result dialog is shown after no delay.
void template_result(AdsWorld& w, int level, bool won) {
  engine::SettingsStore store;  // not opened: values read back for this run only
  w.world->set_service(&store);
  store.write_int(game::keys::kCurrentLevel, level);
  engine::SceneObject& levels = w.world->create_object("Levels");
  for (int i = 0; i < 12; ++i) {
    engine::SceneObject& child = w.world->create_object("Level" + std::to_string(i + 1));
    child.set_active(false);
    child.set_parent(&levels);
  }
  w.add<game::GameManagerScript>("GameManager").Levels = engine::Ref<engine::SceneObject>(&levels);
  auto& ui = w.add<game::UIManagerScript>("UIManager");
  w.run(test::kFrame);  // the manager reads its level
  ui.start_sequence(ui.GameOverUI(won, 0.0f));
  w.run(2 * test::kFrame);
  w.world->set_service<engine::SettingsStore>(nullptr);
}

TEST(ProgressionCallers, EachTemplateEventIsSentByItsCallerWithItsExactNameAndStatus) {
  struct Row {
    const char* caller;
    std::function<void(AdsWorld&)> reach;  // what the player does to get the caller to send it
    const char* name;
    ProgressionStatus status;
  };
  const Row rows[] = {
      {"StartNextScene, first frame of the splash",
       [](AdsWorld& w) {
         w.add<game::StartNextScene>("Splash");
         w.run(test::kFrame);
       },
       "Splash", ProgressionStatus::Start},
      {"MainMenu, first frame of the template menu",
       [](AdsWorld& w) {
         w.add<game::MainMenu>("MainMenu");
         w.run(test::kFrame);
       },
       "Main Menu", ProgressionStatus::Start},
      {"LevelSelection, first frame of the template level selection",
       [](AdsWorld& w) {
         w.add<game::LevelSelection>("LevelSelection");
         w.run(test::kFrame);
       },
       "Level Selection", ProgressionStatus::Start},
      {"GameManagerScript, mission dialog closed on the first level",
       [](AdsWorld& w) { w.add<game::GameManagerScript>("GameManager").DeactiveMissionDialog(); },
       "Level 0 Start", ProgressionStatus::Start},
      {"GameManagerScript, mission dialog closed on the eleventh level",
       [](AdsWorld& w) {
         auto& manager = w.add<game::GameManagerScript>("GameManager");
         manager.levelNo = 10;
         manager.DeactiveMissionDialog();
       },
       "Level 10 Start", ProgressionStatus::Start},
      {"UIManagerScript, won dialog", [](AdsWorld& w) { template_result(w, 3, true); }, "Level 3 Won",
       ProgressionStatus::Start},
      {"UIManagerScript, lost dialog", [](AdsWorld& w) { template_result(w, 11, false); }, "Level 11 lost",
       ProgressionStatus::Start},
  };
  for (const Row& row : rows) {
    AdsWorld w;
    row.reach(w);
    EXPECT_EQ(w.analytics.events(), (std::vector<ProgressionEvent>{{row.status, row.name}})) << row.caller;
  }
}

}  // namespace
