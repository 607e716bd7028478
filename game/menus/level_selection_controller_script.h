#pragma once
// LevelSelectionControllerScript: the level selection screen. Opens the level buttons up to "UnlockLevels",
// starts a chosen open level (saved under "LevelNumber") through the loader, and scrolls the button panel
// sideways by a fixed step with the arrows.
#include <cstdint>
#include <glm/vec2.hpp>
#include <vector>

#include "engine/scene/component.h"

namespace engine {
class UiRect;
class Text;
}  // namespace engine

namespace game {

class LevelSelectionControllerScript : public engine::Component {
  MALLCART_COMPONENT(LevelSelectionControllerScript)
 public:
  static inline engine::Ref<LevelSelectionControllerScript> instance;

  // The screen's own constants: one arrow press scrolls kScrollStep units over kScrollSeconds of game time;
  // the left arrow stops working right of +kScrollBound, the right arrow left of -kScrollBound.
  static constexpr float kScrollStep = 750.0f;
  static constexpr float kScrollBound = 3885.0f;
  static constexpr float kScrollSeconds = 0.7f;
  static constexpr double kPlayDelay = 0.1;  // game seconds from a level press to the start

  engine::Ref<engine::SceneObject> MainScrollScreen;  // the panel of level buttons
  engine::Ref<engine::UiRect> objRectTransform;
  // Position k is level k + 1; a button's second child is its lock overlay, active while the level is locked.
  std::vector<engine::Ref<engine::SceneObject>> Levels;
  engine::Ref<engine::Text> GamePointsText;
  std::int32_t gameCurrency = 0;
  std::int32_t lastno = 0;  // the level chosen for play, from 1; 0 none

  void on_create() override;
  void on_first_frame() override;

  void OnLevelSelect(int no);
  void PlayCall();
  void OnPlay();
  void OnBack();
  void OnLeftArrowClick();
  void OnRightArrowClick();
  void unLockNectLevel();

  engine::Sequence Move(engine::Ref<engine::UiRect> obj, glm::vec2 oldValue, glm::vec2 newValue,
                        float duration);

  // Whether the level `no` (from 1) shows its lock.
  bool level_locked(int no) const;

 private:
  void take_rect();
  void scroll(float step);
};

}  // namespace game
