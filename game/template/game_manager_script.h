#pragma once
// GameManagerScript: runs one level of the template flow in its gameplay scene. It plays the level that
// "CurrentLevel" names (a child of `Levels`), shows the level's intro objects, types the mission, starts the
// level Timer when the mission dialog is closed, walks the objective chain and keeps the player's health.
// Winning (last objective done), losing (health at or below 0) and running out of time all end in the
// result dialogs of UIManagerScript.
#include <string>
#include <vector>

#include "engine/scene/component.h"

namespace engine {
class SoundEmitter;
class Slider;
class Text;
}  // namespace engine

namespace game {

class LevelStats;
class Timer;

class GameManagerScript : public engine::Component {
  MALLCART_COMPONENT(GameManagerScript)
 public:
  // The last manager created wins; there is one per gameplay scene.
  static inline engine::Ref<GameManagerScript> instance;

  engine::Ref<engine::SceneObject> Levels;  // one child per level, child 0 is the first level
  engine::Ref<engine::SceneObject> activeLevel;
  engine::Ref<LevelStats> levelStats;
  std::vector<engine::Ref<engine::SceneObject>> levelObj;  // the active level's objective chain
  engine::Ref<engine::SceneObject> activeObjective;
  int objectiveCount = 0;  // index in levelObj of the objective in play
  int levelNo = 0;         // 0-based level index, as saved in "CurrentLevel"
  engine::Ref<engine::SceneObject> missionInstructionBox;
  engine::Ref<engine::Text> missionText;  // its object carries the typing sound
  engine::Ref<engine::SceneObject> pauseButton;
  float playerHealth = 100.0f;  // the configured value is the starting health
  engine::Ref<engine::Slider> HealthSlider;
  float targetTime = 0.0f;  // seconds, the level's time limit
  engine::Ref<Timer> timerRef;
  engine::Ref<engine::SoundEmitter> myAudio;
  bool gameOver = false;

  // Seconds of game time between two typed mission characters.
  static constexpr double kTypeInterval = 0.04;
  // Seconds of game time between the end of a level and its result dialog.
  static constexpr float kResultDelay = 2.0f;

  void on_create() override;
  void on_first_frame() override;
  void on_frame() override;

  void SetLevelData();
  engine::Sequence LevelAnims();
  engine::Sequence Typer(std::string instruction);
  void DeactiveMissionDialog();
  void StartLevel();
  void StartTimer();
  void UpdateObjective();
  void ReducePlayerHealth(float damage);

  bool dead_once() const { return deadOnce; }

 private:
  // The level index to play: "CurrentLevel", or 0 (logged) when the container holds no such level.
  int level_to_play(int saved) const;
  // The countdown ran out: the level is lost like a loss of health, unless it has already ended.
  void on_time_up();

  bool deadOnce = true;
  bool timer_started_ = false;
  bool time_up_seen_ = false;
};

}  // namespace game
