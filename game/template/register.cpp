/*
 * Ties the names used by scene data to the classes, members and methods of the template
 * components. A field entry exposes a public member, and an op entry exposes a method that a
 * button or a zone can call. The strings are the contract with the scenes: a C++ member can be
 * renamed while its string stays, but a changed string no longer matches the data that uses it.
 */
#include "game/template/register.h"

#include "engine/audio/sound_emitter.h"
#include "engine/behaviour/registry.h"
#include "engine/ui/slider.h"
#include "engine/ui/text.h"
#include "engine/ui/ui_image.h"
#include "game/gameplay/level_stats.h"
#include "game/gameplay/timer.h"
#include "game/template/game_manager_script.h"
#include "game/template/level_selection.h"
#include "game/template/main_menu.h"
#include "game/template/player_zone_script.h"
#include "game/template/start_next_scene.h"
#include "game/template/ui_manager_script.h"
#include "game/template/vehicle_spawn_script.h"

namespace game {

void register_template_components(engine::ComponentRegistry& r) {
  using G = GameManagerScript;
  // The fields mix settings, such as targetTime, with running state, such as objectiveCount and
  // gameOver, so a scene value for the latter replaces the starting state. LevelAnims and Typer
  // return sequences and have no operation here; code has to start them. ReducePlayerHealth takes
  // its damage from the bound call.
  r.add<G>("GameManagerScript")
      .field("Levels", &G::Levels)
      .field("activeLevel", &G::activeLevel)
      .field("levelStats", &G::levelStats)
      .field("levelObj", &G::levelObj)
      .field("activeObjective", &G::activeObjective)
      .field("objectiveCount", &G::objectiveCount)
      .field("levelNo", &G::levelNo)
      .field("missionInstructionBox", &G::missionInstructionBox)
      .field("missionText", &G::missionText)
      .field("pauseButton", &G::pauseButton)
      .field("playerHealth", &G::playerHealth)
      .field("HealthSlider", &G::HealthSlider)
      .field("targetTime", &G::targetTime)
      .field("timerRef", &G::timerRef)
      .field("myAudio", &G::myAudio)
      .field("gameOver", &G::gameOver)
      .op("SetLevelData", &G::SetLevelData)
      .op("DeactiveMissionDialog", &G::DeactiveMissionDialog)
      .op("StartLevel", &G::StartLevel)
      .op("StartTimer", &G::StartTimer)
      .op("UpdateObjective", &G::UpdateObjective)
      .op("ReducePlayerHealth", &G::ReducePlayerHealth);

  using U = UIManagerScript;
  // gameOverOnce has to start as true: show_result returns at once when it is false, so a scene
  // that stored false would get no result dialog. GameOverUI is not an operation, since its caller
  // must run the sequence it returns.
  r.add<U>("UIManagerScript")
      .field("Controls", &U::Controls)
      .field("PauseDialouge", &U::PauseDialouge)
      .field("LoadingDialouge", &U::LoadingDialouge)
      .field("WinDialouge", &U::WinDialouge)
      .field("LoseDialouge", &U::LoseDialouge)
      .field("Next", &U::Next)
      .field("gameOverOnce", &U::gameOverOnce)
      .field("winAud", &U::winAud)
      .field("loseAud", &U::loseAud)
      .field("stopAudios", &U::stopAudios)
      .op("Pause", &U::Pause)
      .op("Resume", &U::Resume)
      .op("Restart", &U::Restart)
      .op("Menu", &U::Menu)
      .op("NextLevel", &U::NextLevel)
      .op("DisableAllControls", &U::DisableAllControls);

  // The next scene is given by build index, so a change in the build's scene order also calls for
  // a new mNextScene in the data.
  r.add<StartNextScene>("StartNextScene")
      .field("mNextScene", &StartNextScene::mNextScene)
      .field("mPlaySceneInSeconds", &StartNextScene::mPlaySceneInSeconds)
      .field("skip_after", &StartNextScene::skip_after)
      .field("skip_hint", &StartNextScene::skip_hint);

  // The click emitter is not a field here or in LevelSelection: both find it on their own object
  // in the first frame, while GameManagerScript takes its myAudio from the scene.
  r.add<MainMenu>("MainMenu")
      .field("LoadingDailog", &MainMenu::LoadingDailog)
      .field("LoadingFiller", &MainMenu::LoadingFiller)
      .op("PlayButton", &MainMenu::PlayButton)
      .op("MoreGamesButton", &MainMenu::MoreGamesButton)
      .op("RateUsButton", &MainMenu::RateUsButton)
      .op("PlayClickSound", &MainMenu::PlayClickSound);

  // levelBtns must be listed in level order, because the position in the list decides which
  // buttons open. The number for SelectLevel comes from each button's bound call.
  r.add<LevelSelection>("LevelSelection")
      .field("levelBtns", &LevelSelection::levelBtns)
      .field("LoadingDailog", &LevelSelection::LoadingDailog)
      .field("LoadingFiller", &LevelSelection::LoadingFiller)
      .op("SelectLevel", &LevelSelection::SelectLevel)
      .op("BackToMenu", &LevelSelection::BackToMenu)
      .op("PlayClickSound", &LevelSelection::PlayClickSound);

  r.add<PlayerZoneScript>("PlayerZoneScript")
      .field("playerTag", &PlayerZoneScript::playerTag)
      .field("holdSeconds", &PlayerZoneScript::holdSeconds)
      .field("repeat", &PlayerZoneScript::repeat)
      .field("onReached", &PlayerZoneScript::onReached)
      .field("progressDisplay", &PlayerZoneScript::progressDisplay)
      .field("progressFill", &PlayerZoneScript::progressFill);

  r.add<VehicleSpawnScript>("VehicleSpawnScript").field("vehicle", &VehicleSpawnScript::vehicle);
}

}  // namespace game
