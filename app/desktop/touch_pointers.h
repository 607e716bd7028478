#pragma once
// Fingers on a touch screen (a phone's browser, a desktop's touch screen) as the interface's pointers,
// below the window's device layer: the window turns its finger events into these calls, tests make them.
//
// The first finger down while no other is acts as the mouse does: pointer 0, which also moves the pointer
// and holds it, so it taps buttons and drags sliders. Every further finger is a pointer of its own (1, 2,
// ...) that presses what is under it and lets go of it, so one thumb holds the throttle pedal while the
// other steers. A finger keeps its pointer until it is lifted.
#include <array>
#include <cstdint>
#include <glm/vec2.hpp>
#include <optional>
#include <vector>

#include "engine/scene/input.h"

namespace app {

class TouchPointers {
 public:
  // Fingers beyond this many at once are ignored until one is lifted.
  static constexpr int kMaxFingers = 10;

  // `finger` is the device's id for one finger's touch; `at` is in interface units.
  void down(engine::Input& input, std::int64_t finger, glm::vec2 at);
  void move(engine::Input& input, std::int64_t finger, glm::vec2 at);
  void up(engine::Input& input, std::int64_t finger, glm::vec2 at);
  // Every finger let go where it last was (the window lost focus, the touch device went away).
  void release_all(engine::Input& input);

  // Where each finger now down is, in interface units (its control is drawn pressed).
  std::vector<glm::vec2> held() const;

 private:
  struct Finger {
    std::int64_t id = 0;
    glm::vec2 at{0.0f};
  };
  std::optional<int> slot_of(std::int64_t finger) const;
  // Slot n is pointer n: slot 0 is the finger acting as the mouse.
  std::array<std::optional<Finger>, kMaxFingers> slots_{};
};

}  // namespace app
