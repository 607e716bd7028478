#pragma once
// ButtonUpDownScript: the parking button. A press tells GameManager the player wants to park; the release
// does nothing (the parking points clear the flag).
#include "engine/ui/pointer_events.h"

namespace game {

class ButtonUpDownScript : public engine::PointerEvents {
 public:
  static constexpr std::string_view kTypeName = "ButtonUpDownScript";
  std::string_view type_name() const override { return kTypeName; }

  void on_press() override;
  void on_release() override;
};

}  // namespace game
