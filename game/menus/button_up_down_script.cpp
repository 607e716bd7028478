/*
 * Sets GameManager's isParking on a press; without a GameManager a press does nothing.
 */
#include "game/menus/button_up_down_script.h"

#include "game/gameplay/game_manager.h"

namespace game {

void ButtonUpDownScript::on_press() {
  if (GameManager::instance) GameManager::instance->isParking = true;
}

void ButtonUpDownScript::on_release() {}

}  // namespace game
