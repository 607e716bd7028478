#pragma once
// BarrierDoorScript: a pair of door leaves that open together when someone qualifying comes near and close a
// moment after they have gone. Leaves that slide and already stand at the end pose do not move.
#include "game/world/barrier_base.h"

namespace game {

class BarrierDoorScript : public BarrierBase {
  MALLCART_COMPONENT(BarrierDoorScript)
 protected:
  void start_open() override {
    start_sequence(OpenLeftDoor());
    start_sequence(OpenRightDoor());
  }
  void start_close() override {
    start_sequence(CloseLeftDoor());
    start_sequence(CloseRightDoor());
  }
  bool leaves_skip_when_there() const override { return true; }
  bool is_door() const override { return true; }
};

}  // namespace game
