/*
 * Registers the one instance through which GameManager shows and hides passengers.
 */
#include "game/gameplay/passenger_script.h"

#include "engine/scene/world.h"

namespace game {

void PassengerScript::on_create() {
  world().set_time_scale(1.0);
  claim_single_instance(instance);
}

}  // namespace game
