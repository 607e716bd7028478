#pragma once
// GameManager: runs one level of the gameplay scene. Reads the chosen level and vehicle, sets the level up,
// plays its intro, types the mission, and walks the objective chain (one objective active at a time) to the
// end-level cut-scene and UIManager::OnComplete.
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

class GameManager : public engine::Component {
  MALLCART_COMPONENT(GameManager)
 public:
  static inline engine::Ref<GameManager> instance;

  engine::Ref<engine::SceneObject> ConfiguredVehicles;  // child i: vehicle i + 1
  engine::Ref<engine::SceneObject> Levels;              // child i: level i + 1
  engine::Ref<engine::SceneObject> VehicleCamera;       // carries the follow camera
  engine::Ref<engine::SceneObject> activeLevel;
  std::vector<engine::Ref<engine::SceneObject>> levelObj;  // the active level's objective chain
  engine::Ref<engine::SceneObject> activeObjective;
  engine::Ref<engine::SceneObject> activePlayer;
  engine::Ref<engine::SceneObject> blast;
  engine::Ref<engine::SceneObject> pauseButton;
  engine::Ref<engine::SceneObject> missionInstructionBox;
  engine::Ref<engine::Text> missionText;  // its object carries the typing click
  engine::Ref<LevelStats> levelStats;
  engine::Ref<engine::Slider> HealthSlider;
  bool gameOver = false;
  int levelNo = 0;
  int objectiveCount = 0;  // objectives completed; also the index of the active one
  float playerHealth = 0.0f;
  float targetTime = 0.0f;
  engine::Ref<engine::SceneObject> spawnPoints;
  engine::Ref<Timer> timerRef;
  engine::Ref<engine::SoundEmitter> myAudio;
  int OnParkingPoints = 1000;  // coins per completed parking
  bool isParking = false;      // set by the parking button, cleared by the parking points
  engine::Ref<engine::SceneObject> Civilian_1_Prefab;
  int civilianDeathCount = 0;
  int civilianHitCount = 0;
  int VehicleNumber = 0;
  int levelNumber = 0;
  int unlockLevels = 0;
  int currentLevel = 0;
  engine::Ref<engine::SceneObject> VehicleToDrive;
  int GameEconomy = 0;

  void on_create() override;
  void on_first_frame() override;

  void SetLevelData();
  engine::Sequence LevelAnims();
  engine::Sequence Typer(std::string instruction);
  void DeactiveMissionDialog();
  void StartLevel();
  void StartTimer();
  void UpdateObjectiveWithAnim();
  engine::Sequence UpdateObjectiveAfterAnim();
  engine::Sequence OnCompleteTrue();
  void UpdateObjective();
  void OnUpdateObjectiveCount();

  // The player's vehicle as the parking points find it: child "VehicleNumber" - 1 of ConfiguredVehicles
  // (the first child when the saved number names none).
  engine::SceneObject* saved_vehicle();

 private:
  void set_kinematic(engine::SceneObject* vehicle, bool kinematic);
  void activate_objective(int index);
  void deactivate_objective(int index);
  void complete_level();
  // After a completed parking when no cut-scene follows: what the cut-scene's end does otherwise.
  void release_after_parking(bool resume_countdown);

  bool deadOnce = true;
  engine::Ref<engine::SceneObject> playingCutScene_;  // the cut-scene UpdateObjectiveWithAnim activated
};

}  // namespace game
