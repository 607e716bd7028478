#pragma once
// TextureOffsetMoving: scrolls the main texture of its object's material a fixed step per rendered frame
// (escalators, screens, water). In switching mode the direction is flipped by delayed calls in game time.
#include "engine/scene/component.h"
#include "game/world/world_parts.h"

namespace engine {
class Model;
}

namespace game {

class TextureOffsetMoving : public engine::Component {
  MALLCART_COMPONENT(TextureOffsetMoving)
 public:
  bool switchFromPositiveToNegative = false;
  bool DirectionPositive = true;
  bool OffSetX = true;
  bool OffSetY = true;
  float timeForSwitchFromPosToNeg = 5.0f;  // [s] of game time
  float timeForSwitchFromNegToPos = 5.0f;  // [s] of game time
  float speed = 0.0007f;                   // texture units per frame
  engine::Ref<engine::Model> Rmaterial;
  bool fromPositiv = true;
  bool fromNegativ = false;

  void fromPositiveToNegative();
  void fromNegativeToPositive();

  void on_first_frame() override;
  void on_frame() override;

 private:
  void step(float dx, float dy, bool x_axis, bool y_axis);
  WarnOnce warn_;
};

}  // namespace game
