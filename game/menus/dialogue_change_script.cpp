/*
 * The delayed call finds ChangeObject by its name, so renaming the method means changing the
 * string.
 */
#include "game/menus/dialogue_change_script.h"

namespace game {

void DialogueChangeScript::on_enable() { call_later("ChangeObject", time); }

void DialogueChangeScript::ChangeObject() {
  if (NextObject)
    NextObject->set_active(true);
  else
    object().set_active(false);
}

}  // namespace game
