#pragma once
// Delivers the frame's pointer events to the interface. Added to the World once by the runner; it runs in
// frame_begin, so presses are handled before this frame's behaviours run.
//
// A press goes to the topmost raycast target under the pointer (draw order: see ui_query.h), passed up to
// the nearest object carrying a Button, Toggle, Slider or PointerEvents (or kept on the hit object when none
// is above it). That object's enabled components get on_press. The release goes to the same object,
// then, if the pointer is let go over that object again, a Button there clicks and a Toggle flips. An
// interactive Slider follows the pointer from the press until the release. One pointer: a second press
// before a release first releases the earlier one.
#include <glm/vec2.hpp>

#include "engine/base/ref.h"
#include "engine/scene/world_system.h"

namespace engine {

class SceneObject;
class Slider;

class UiSystem final : public WorldSystem {
 public:
  void frame_begin(World& world) override;

  // The object holding the current press, or nullptr.
  SceneObject* pressed() const { return pressed_.get(); }

 private:
  void press(World& world, glm::vec2 position);
  void release(World& world, glm::vec2 position);

  Ref<SceneObject> pressed_;
  Ref<Slider> dragging_;
};

}  // namespace engine
