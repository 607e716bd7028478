#pragma once
// UIManager: the interface objects of the gameplay scene and the ends of a level (complete, fail, time-up),
// pause, and leaving the level through the LevelLoader. The first result ends the level; later result calls
// do nothing, so progress is written and an interstitial asked for once per level.
#include <optional>
#include <string>

#include "engine/scene/component.h"
#include "game/gameplay/best_times.h"

namespace engine {
class Text;
}

namespace game {

enum class LevelResult { None, Complete, Failed, TimeUp };

class UIManager : public engine::Component {
  MALLCART_COMPONENT(UIManager)
 public:
  static inline engine::Ref<UIManager> instance;

  engine::Ref<engine::SceneObject> Canvas;
  engine::Ref<engine::SceneObject> timerRef;  // the object carrying the level Timer
  engine::Ref<engine::SceneObject> ThirdPersonControls;
  engine::Ref<engine::SceneObject> GeneralUI;
  engine::Ref<engine::SceneObject> ObjectiveDg;
  engine::Ref<engine::SceneObject> VehicleControls;
  engine::Ref<engine::SceneObject> PauseDg;
  engine::Ref<engine::SceneObject> CompleteDg;
  engine::Ref<engine::SceneObject> FailDg;
  engine::Ref<engine::SceneObject> TimesUpDg;
  engine::Ref<engine::SceneObject> AlertDg;
  engine::Ref<engine::SceneObject> PerformanceDg;
  engine::Ref<engine::SceneObject> ParkingBtn;      // first child: the parking progress fill image
  engine::Ref<engine::SceneObject> TimeCheckerImg;  // the shopper wait indicator; first child: a fill image
  engine::Ref<engine::Text> TimeText;
  engine::Ref<engine::Text> ObjectiveDescText;
  engine::Ref<engine::Text> GameEconomyText;

  void on_create() override;

  void OnComplete();
  void OnFail();
  void OnTimesUp();
  void OnPause();
  // The window went to the background in play: the pause dialog, without an advert greeting the player's
  // return. Nothing while a result, the pause dialog or a cut-scene (no play interface) is up.
  void OnFocusLost();
  void OnResume();
  void OnRestart();
  void OnNext();
  void OnHome();
  void OnOkButton();

  LevelResult result() const { return result_; }
  // What the completion did to the best time of its level and cart; empty before a completion, or when the
  // countdown never ran or the level and cart keep no record.
  const std::optional<best::Outcome>& best_record() const { return best_record_; }

 private:
  // True (and the result recorded) for the first result of the level.
  bool take_result(LevelResult result);
  void load_scene(std::string_view name);
  void interstitial();
  // The pause dialog may open now: play is on screen and no result has been shown.
  bool can_pause() const;
  void keep_best_time();

  LevelResult result_ = LevelResult::None;
  std::optional<best::Outcome> best_record_;
};

}  // namespace game
