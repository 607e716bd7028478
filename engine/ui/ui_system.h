#pragma once
// Delivers the frame's pointer events to the interface. Added to the World once by the runner; it runs in
// frame_begin, so presses are handled before this frame's behaviours run.
//
// A press goes to the topmost raycast target under the pointer (draw order: see ui_query.h), passed up to
// the nearest object carrying a Button, Toggle, Slider or PointerEvents (or kept on the hit object when none
// is above it). That object's enabled components get on_press. The release goes to the same object,
// then, if the pointer is let go over that object again, a Button there clicks and a Toggle flips. An
// interactive Slider follows the pointer from the press until the release. Each pointer (the mouse, each
// finger) holds one press: its second press before a release first releases its earlier one, while other
// pointers' presses stay held, so one finger can steer while another holds a pedal.
#include <glm/vec2.hpp>
#include <vector>

#include "engine/base/ref.h"
#include "engine/scene/world_system.h"

namespace engine {

class SceneObject;
class Slider;

class UiSystem final : public WorldSystem {
 public:
  void frame_begin(World& world) override;

  // The object holding `pointer`'s press, or nullptr.
  SceneObject* pressed(int pointer = 0) const;

 private:
  struct Press {
    int pointer = 0;
    Ref<SceneObject> object;
  };
  void press(World& world, int pointer, glm::vec2 position);
  void release(World& world, int pointer, glm::vec2 position);

  std::vector<Press> presses_;  // one per pointer holding a press, in the order they were made
  Ref<Slider> dragging_;
  int dragging_pointer_ = 0;
};

}  // namespace engine
