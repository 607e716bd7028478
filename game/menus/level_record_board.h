#pragma once
// LevelRecordBoard: the best time and stars on each level tile of the level selection screen, for the cart
// the player has just chosen (the record they can beat now, and the one the complete dialog compares with).
// A tile's badge stays hidden while its level has no record with that cart or is locked (the badge sits on
// top of the lock overlay), and the caption that names the cart while no badge shows.
#include <vector>

#include "engine/scene/component.h"

namespace game {

class LevelRecordBoard : public engine::Component {
  MALLCART_COMPONENT(LevelRecordBoard)
 public:
  // Position k is level k + 1: an inactive badge; the text of its first child takes the stars ("★★☆"), that
  // of its second child the time ("00:41.2").
  std::vector<engine::Ref<engine::SceneObject>> Badges;
  // Inactive; its first text below takes "Stars and best times with cart 2".
  engine::Ref<engine::SceneObject> Caption;

  void on_first_frame() override;
};

}  // namespace game
