/*
 * Shifts the texture offset of the Model on the same object. on_first_frame looks the Model up,
 * and on_frame then chooses steps from the flags: DirectionPositive gives the sign in plain mode,
 * fromPositiv and fromNegativ in switching mode. Switching mode also schedules a flag change by
 * operation name through call_later.
 */
#include "game/world/texture_offset_moving.h"

#include "engine/render/model.h"
#include "engine/scene/world.h"

namespace game {

void TextureOffsetMoving::on_first_frame() {
  Rmaterial = engine::Ref<engine::Model>(find_component<engine::Model>());
}

// One offset step: a one-axis step moves that axis and zeroes the other, the two-axis step moves both.
void TextureOffsetMoving::step(float dx, float dy, bool x_axis, bool y_axis) {
  // A reference into the Model's material, so the assignment below takes effect directly.
  // Rmaterial must be set, which on_frame checks before it calls step.
  glm::vec2& offset = Rmaterial->material.offset;
  offset = {x_axis ? offset.x + dx : 0.0f, y_axis ? offset.y + dy : 0.0f};
}

void TextureOffsetMoving::on_frame() {
  if (!Rmaterial) {
    // The key "renderer" keeps this to one log line per component, though the check runs each
    // frame.
    warn_(*this, "renderer", "TextureOffsetMoving: " + object().path() + " has no Model");
    return;
  }
  const bool plain = !switchFromPositiveToNegative;
  const float s = speed;
  if (plain) {
    // With OffSetX alone on, a speed of 0.0007 moves the offset by 0.07 in 100 frames, whatever
    // the frame rate.
    if (DirectionPositive && OffSetX) step(s, 0, true, false);
    if (!DirectionPositive && OffSetX) step(-s, 0, true, false);
    if (DirectionPositive && OffSetY) step(0, s, false, true);
    if (!DirectionPositive && OffSetY) step(0, -s, false, true);
    if (DirectionPositive && OffSetX && OffSetY) step(s, s, true, true);
    if (!DirectionPositive && OffSetX && OffSetY) step(-s, -s, true, true);
    return;
  }
  if (fromNegativ) {
    if (OffSetX) {
      step(s, 0, true, false);
      // Must match the op string in register.cpp.
      call_later("fromPositiveToNegative", timeForSwitchFromNegToPos);
    }
    if (OffSetY) {
      step(0, s, false, true);
      call_later("fromPositiveToNegative", timeForSwitchFromNegToPos);
    }
  }
  if (fromPositiv) {
    if (OffSetX) {
      step(-s, 0, true, false);
      call_later("fromPositiveToNegative", timeForSwitchFromPosToNeg);
    }
    if (OffSetY) {
      step(0, -s, false, true);
      call_later("fromPositiveToNegative", timeForSwitchFromPosToNeg);
    }
  }
}

void TextureOffsetMoving::fromPositiveToNegative() { fromNegativ = false; }
void TextureOffsetMoving::fromNegativeToPositive() { fromPositiv = true; }

}  // namespace game
