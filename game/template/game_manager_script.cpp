/*
 * Runs one level from start to result. The first frame picks the level and starts its intro, which
 * leads into the typed mission text; closing that box starts the countdown. From then on the level
 * ends by the last objective, by health running out or by time running out, and each of these sets
 * gameOver and asks the UIManagerScript for the result. The flags gameOver, deadOnce and
 * time_up_seen_ are shared between these endings to hold back repeats.
 */
#include "game/template/game_manager_script.h"

#include "engine/audio/sound_emitter.h"
#include "engine/scene/world.h"
#include "engine/ui/slider.h"
#include "engine/ui/text.h"
#include "game/ads/progression_events.h"
#include "game/ads/tov_game_manager.h"
#include "game/core/saved.h"
#include "game/core/saved_keys.h"
#include "game/gameplay/level_stats.h"
#include "game/gameplay/timer.h"
#include "game/template/ui_manager_script.h"

namespace game {

void GameManagerScript::on_create() { instance = engine::Ref<GameManagerScript>(this); }

void GameManagerScript::on_first_frame() {
  myAudio = find_component<engine::SoundEmitter>();
  timerRef = find_component<Timer>();
  if (timerRef) timerRef->set_watched();  // this manager ends the level when it runs out
  // The starting health becomes the full length of the slider, so later values fit it: 100 less 30
  // damage shows as 70 of 100.
  if (HealthSlider) HealthSlider->set_max_value(playerHealth);
  SetLevelData();
}

int GameManagerScript::level_to_play(int saved) const {
  const std::size_t count = Levels ? Levels->child_count() : 0;
  // With five levels, a saved 4 is played as it is, while 5 or -1 falls back to 0. With no levels
  // the answer is 0 as well, and SetLevelData() finds out by checking activeLevel.
  if (saved >= 0 && static_cast<std::size_t>(saved) < count) return saved;
  world().log("CurrentLevel " + std::to_string(saved) + " names no level (" + std::to_string(count) +
              " levels): playing the first level");
  return 0;
}

void GameManagerScript::SetLevelData() {
  levelNo = level_to_play(saved::get(world(), keys::kCurrentLevel));
  activeLevel = Levels ? Levels->child(static_cast<std::size_t>(levelNo)) : nullptr;
  if (!activeLevel) {
    world().log("GameManagerScript has no level to play: Levels is empty");
    return;
  }
  activeLevel->set_active(true);
  levelStats = activeLevel->find_component<LevelStats>();
  if (!levelStats) {
    world().log("level " + activeLevel->path() + " has no LevelStats");
    return;
  }
  levelObj = levelStats->objectives;
  if (levelObj.empty()) world().log("level " + activeLevel->path() + " has no objectives: it cannot be won");
  if (static_cast<std::size_t>(objectiveCount) < levelObj.size()) {
    activeObjective = levelObj[static_cast<std::size_t>(objectiveCount)];
    set_active(activeObjective, true);
  }
  // Reached only with a LevelStats in place, which LevelAnims() reads without checking.
  start_sequence(LevelAnims());
}

engine::Sequence GameManagerScript::LevelAnims() {
  // Copies: the level's lists must not change under the running intro.
  const std::vector<engine::Ref<engine::SceneObject>> scenes = levelStats->animScene;
  const std::vector<float> times = levelStats->scenesTime;
  if (!scenes.empty()) {
    engine::SceneObject* holder = activeLevel ? activeLevel->child(0) : nullptr;
    if (holder) holder->set_active(true);
    // The intro objects are shown one after another, each hidden before the next appears.
    for (std::size_t i = 0; i < scenes.size(); ++i) {
      set_active(scenes[i], true);
      // A missing time shows the intro object for one frame rather than reading past the list.
      co_await engine::seconds(i < times.size() ? times[i] : 0.0);
      set_active(scenes[i], false);
    }
    if (holder) holder->set_active(false);
  }
  // Not waited for, so the pause button comes up while the text is still being typed.
  start_sequence(Typer(levelStats ? levelStats->missionText : std::string()));
  set_active(pauseButton, true);
  co_await engine::next_frame();
}

// The text is taken by value so that the sequence owns it across its waits. The first character
// follows one interval after the box opens, so ten characters are complete after ten intervals.
engine::Sequence GameManagerScript::Typer(std::string instruction) {
  set_active(missionInstructionBox, true);
  co_await engine::seconds(kTypeInterval);
  for (char c : instruction) {
    if (missionText) {
      if (auto* sound = missionText->find_component<engine::SoundEmitter>()) sound->play();
      missionText->append(std::string(1, c));
    }
    co_await engine::seconds(kTypeInterval);
  }
}

void GameManagerScript::DeactiveMissionDialog() {
  set_active(missionInstructionBox, false);
  // The countdown starts only once the box is closed, so reading the mission costs no level time.
  StartLevel();
}

void GameManagerScript::StartLevel() {
  // Must come before StartTimer(), which hands targetTime to the Timer.
  if (levelStats) targetTime = levelStats->time;
  StartTimer();
  Tov_GameManager::Instance().GameAnalyticeEventStart(progression::level_start(levelNo).name);
}

void GameManagerScript::StartTimer() {
  if (!timerRef) {
    world().log("GameManagerScript has no Timer on its object: the level runs without a time limit");
    return;
  }
  timerRef->StartTimer(targetTime);
  // Set only after a real start, so on_frame() does not judge timeLeft before the countdown has
  // begun.
  timer_started_ = true;
}

void GameManagerScript::UpdateObjective() {
  // A level without objectives stops here at once, so it never reaches the win below.
  if (static_cast<std::size_t>(objectiveCount) >= levelObj.size()) return;  // the chain has ended
  set_active(levelObj[static_cast<std::size_t>(objectiveCount)], false);
  // Moves on before the next objective is looked up: with three objectives, the third call makes
  // this 3 and falls through to the win.
  ++objectiveCount;
  if (static_cast<std::size_t>(objectiveCount) < levelObj.size()) {
    activeObjective = levelObj[static_cast<std::size_t>(objectiveCount)];
    set_active(activeObjective, true);
    return;
  }
  activeObjective = nullptr;
  // Set before the delayed result, so a countdown that runs out meanwhile does not turn the win
  // into a loss.
  gameOver = true;
  if (UIManagerScript* ui = UIManagerScript::instance.get())
    start_sequence(ui->GameOverUI(true, kResultDelay));
  else
    world().log("no UIManagerScript in the scene: the won level shows no result");
}

void GameManagerScript::ReducePlayerHealth(float damage) {
  playerHealth -= damage;
  if (HealthSlider) HealthSlider->set_value(playerHealth);
  // Exactly 0 health already counts as dead. deadOnce is true until the loss has been handled, so
  // further hits lower the slider but start no second result.
  if (playerHealth > 0.0f || !deadOnce) return;
  gameOver = true;
  deadOnce = false;
  UIManagerScript* ui = UIManagerScript::instance.get();
  if (!ui) {
    world().log("no UIManagerScript in the scene: the lost level shows no result");
    return;
  }
  ui->DisableAllControls();
  start_sequence(ui->GameOverUI(false, kResultDelay));
}

void GameManagerScript::on_frame() {
  // The shared countdown reports running out only to the main flow's interface; here the level manager
  // notices it on the Timer itself (time left below zero happens only when it ran out).
  if (!timer_started_ || time_up_seen_ || !timerRef || timerRef->timeLeft >= 0.0f) return;
  // timeLeft stays below zero in later frames, so this keeps the loss from being reported again.
  time_up_seen_ = true;
  on_time_up();
}

void GameManagerScript::on_time_up() {
  if (gameOver) return;  // the result is already on its way
  world().log("Time up: level " + std::to_string(levelNo) + " is lost");
  gameOver = true;
  deadOnce = false;  // one loss per level, whatever ends it
  UIManagerScript* ui = UIManagerScript::instance.get();
  if (!ui) {
    world().log("no UIManagerScript in the scene: time-up shows no result");
    return;
  }
  ui->DisableAllControls();
  start_sequence(ui->GameOverUI(false, kResultDelay));
}

}  // namespace game
