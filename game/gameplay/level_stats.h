#pragma once
// LevelStats: the description of one level, carried by every child of GameManager::Levels. Only the chosen
// level object is ever activated, so its LevelStats is the single instance.
#include <string>
#include <vector>

#include "engine/scene/component.h"

namespace game {

class LevelStats : public engine::Component {
  MALLCART_COMPONENT(LevelStats)
 public:
  static inline engine::Ref<LevelStats> instance;

  float time = 0.0f;  // the level's time limit, seconds
  int pointsToWin = 0;
  engine::Ref<engine::SceneObject> VehicleToDrive;
  std::vector<engine::Ref<engine::SceneObject>> animScene;  // intro scenes, in order
  std::vector<float> scenesTime;                           // game seconds per intro scene
  std::vector<engine::Ref<engine::SceneObject>> objectives;
  std::vector<engine::Ref<engine::SceneObject>> spawnPoints;  // element 0: the vehicle's start pose
  std::string missionText;
  std::vector<engine::Ref<engine::SceneObject>> CutScenes;  // element n-1 after objective n (not the last)
  std::vector<float> CutScenesTime;                        // real seconds
  std::vector<engine::Ref<engine::SceneObject>> EndLevelCutScenes;
  std::vector<float> EndLevelCutScenesTime;  // real seconds
  int objCount = 0;
  std::vector<std::string> inLevelsObjectives;  // element n-1 typed after cut-scene n
  std::vector<engine::Ref<engine::SceneObject>> ParkingPoints;

  void on_create() override;
  void on_first_frame() override;

  // The data problems that make the chain read past a list; each line names the list and how short it is.
  std::vector<std::string> data_problems() const;
  // Level data that plays but is probably not what the designer meant.
  std::vector<std::string> data_warnings() const;

 private:
  int VehicleNumber = 0;
};

}  // namespace game
