#pragma once
// MainMenuControllerScript: the main menu. Shows the coin balance, leads on to vehicle selection, opens the
// two store pages, and runs the quit dialog ("ExitDialogue" under Canvas), which the back key also opens.
#include <cstdint>
#include <string>

#include "engine/scene/component.h"

namespace engine {
class Text;
}

namespace game {

class MainMenuControllerScript : public engine::Component {
  MALLCART_COMPONENT(MainMenuControllerScript)
 public:
  static inline engine::Ref<MainMenuControllerScript> instance;
  static constexpr const char* kExitDialogueName = "ExitDialogue";

  engine::Ref<engine::SceneObject> Canvas;  // its child "ExitDialogue" is the quit dialog
  engine::Ref<engine::Text> GameEconomyText;
  std::int32_t gameEconomy = 0;  // the balance read when the screen opened
  // Store pages; left empty in the scene they take the build's configured addresses on creation.
  std::string MoreGamesLink;
  std::string RateUsLink;

  void on_create() override;
  void on_first_frame() override;
  void on_frame() override;

  void OnPlay();
  void onMoreGames();
  void onRateUs();
  void onExit();
  void OnExitButton();
  void onYes();
  void onNo();
};

}  // namespace game
