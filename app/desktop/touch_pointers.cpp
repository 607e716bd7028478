/*
 * Maps device finger ids to a fixed set of pointer slots and reports presses and lifts as pointer
 * events. Slot 0 also drives the input's pointer position and held state; move pushes no event.
 */
#include "app/desktop/touch_pointers.h"

#include <algorithm>

namespace app {

using Kind = engine::PointerEvent::Kind;

std::optional<int> TouchPointers::slot_of(std::int64_t finger) const {
  for (int i = 0; i < kMaxFingers; ++i)
    if (slots_[i] && slots_[i]->id == finger) return i;
  return std::nullopt;
}

void TouchPointers::down(engine::Input& input, std::int64_t finger, glm::vec2 at) {
  if (slot_of(finger)) up(input, finger, at);  // a down never matched by an up: the device lost it
  // Tested after the lost finger is lifted, so if it was alone its new touch becomes pointer 0
  // again.
  const bool first = std::none_of(slots_.begin(), slots_.end(), [](const auto& s) { return s.has_value(); });
  int slot = 0;
  if (!first) {
    // Slot 0 stays empty while other fingers remain: if pointer 0 lifts while pointer 1 is down,
    // the next finger becomes pointer 2.
    slot = 1;
    while (slot < kMaxFingers && slots_[slot]) ++slot;
    if (slot == kMaxFingers) return;
  }
  slots_[slot] = Finger{finger, at};
  if (slot == 0) {
    input.set_pointer_position(at);
    input.set_pointer_held(true);
  }
  input.push_pointer({Kind::Down, at, slot});
}

void TouchPointers::move(engine::Input& input, std::int64_t finger, glm::vec2 at) {
  const std::optional<int> slot = slot_of(finger);
  if (!slot) return;
  slots_[*slot]->at = at;
  if (*slot == 0) input.set_pointer_position(at);
}

void TouchPointers::up(engine::Input& input, std::int64_t finger, glm::vec2 at) {
  const std::optional<int> slot = slot_of(finger);
  if (!slot) return;
  slots_[*slot].reset();
  if (*slot == 0) {
    input.set_pointer_position(at);
    input.set_pointer_held(false);
  }
  input.push_pointer({Kind::Up, at, *slot});
}

// Passing id and position by value matters here, because up empties the slot they come from.
void TouchPointers::release_all(engine::Input& input) {
  for (auto& slot : slots_)
    if (slot) up(input, slot->id, slot->at);
}

std::vector<glm::vec2> TouchPointers::held() const {
  std::vector<glm::vec2> out;
  for (const auto& slot : slots_)
    if (slot) out.push_back(slot->at);
  return out;
}

}  // namespace app
