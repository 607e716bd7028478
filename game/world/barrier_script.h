#pragma once
// BarrierScript_: a gate arm that lifts when someone qualifying comes near and drops a moment after they
// have gone. Every move starts from its start pose, so an arm that is already up drops and lifts again.
#include "game/world/barrier_base.h"

namespace game {

class BarrierScript_ : public BarrierBase {
  MALLCART_COMPONENT(BarrierScript_)
 protected:
  void start_open() override { start_sequence(OpenBarrier()); }
  void start_close() override { start_sequence(CloseBarrier()); }
  bool leaves_skip_when_there() const override { return false; }
  bool is_door() const override { return false; }
};

}  // namespace game
