#pragma once
// UIManagerScript: the gameplay interface of the template flow: pause, the won and lost dialogs shown a
// moment after the level ends, the unlock of the next level, and leaving the level (restart, next level,
// menu) behind a loading dialog. Adverts and analytics go through Tov_GameManager.
#include <memory>
#include <string>
#include <vector>

#include "engine/scene/component.h"

namespace engine {
class SoundEmitter;
struct BackgroundLoad;
}  // namespace engine

namespace game {

class UIManagerScript : public engine::Component {
  MALLCART_COMPONENT(UIManagerScript)
 public:
  // The last one created wins.
  static inline engine::Ref<UIManagerScript> instance;

  // Interstitial placement numbers handed to the facade.
  static constexpr int kPausePlacement = 2;
  static constexpr int kWonPlacement = 3;
  static constexpr int kLostPlacement = 4;

  std::vector<engine::Ref<engine::SceneObject>> Controls;  // on-screen driving controls
  engine::Ref<engine::SceneObject> PauseDialouge;
  engine::Ref<engine::SceneObject> LoadingDialouge;
  engine::Ref<engine::SceneObject> WinDialouge;
  engine::Ref<engine::SceneObject> LoseDialouge;
  engine::Ref<engine::SceneObject> Next;  // the won dialog's next-level button
  bool gameOverOnce = true;              // cleared when the first result dialog shows
  std::string winAud = "level_won";      // clips played once at a result
  std::string loseAud = "level_lost";
  std::vector<engine::Ref<engine::SoundEmitter>> stopAudios;  // silenced by pause and results

  void on_create() override;

  void Pause();
  void Resume();
  void Restart();
  void Menu();
  void NextLevel();
  void DisableAllControls();
  // The result after `delayTime` seconds of game time. Returned to the caller, which runs it on its own
  // object (the level manager's), so the wait belongs to the level.
  engine::Sequence GameOverUI(bool result, float delayTime);

  bool result_shown() const { return !gameOverOnce; }
  const std::shared_ptr<engine::BackgroundLoad>& loading() const { return asyncOperation; }

 private:
  static engine::Sequence game_over(engine::Ref<UIManagerScript> self, bool result, float delayTime);
  void show_result(bool result);
  void UnlockLevel();
  engine::Sequence Loading(std::string sceneName);
  void StopAllAudios();
  void ResumeAllAudios();

  std::shared_ptr<engine::BackgroundLoad> asyncOperation;
};

}  // namespace game
