#pragma once
// VehicleSpawnScript: puts the player's vehicle on this object's pose, at rest, whenever the object is
// activated, so that each template level starts the cart where its objectives are laid out.
#include "engine/scene/component.h"

namespace game {

class VehicleSpawnScript : public engine::Component {
  MALLCART_COMPONENT(VehicleSpawnScript)
 public:
  engine::Ref<engine::SceneObject> vehicle;

  void on_enable() override;
};

}  // namespace game
