#pragma once
// PassengerScript: gives the gameplay scene access to the passenger figures that board and leave after the
// cut-scenes.
#include "engine/scene/component.h"

namespace game {

class PassengerScript : public engine::Component {
  MALLCART_COMPONENT(PassengerScript)
 public:
  static inline engine::Ref<PassengerScript> instance;
  engine::Ref<engine::SceneObject> Passengers;
  engine::Ref<engine::SceneObject> Driver;

  void on_create() override;
};

}  // namespace game
