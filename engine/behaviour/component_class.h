#pragma once
// Fast "is this component a T?" for the component look-ups that run every frame.
//
// A dynamic_cast walks the class hierarchy and, with our shared libraries, compares class names as strings at
// every level; a miss on an object with several components cost more than the rest of a frame's behaviour
// work. The answer only depends on the component's concrete class, so each concrete class gets a small slot
// number when its first instance is attached, and each T keeps one cached answer per slot.
#include <atomic>
#include <cstdint>
#include <type_traits>
#include <typeinfo>

namespace engine {

class Component;

namespace detail {

inline constexpr std::uint32_t kClassSlots = 1024;
inline constexpr std::uint32_t kNoClassSlot = 0xffffffffu;

// Slot of a concrete component class, the same for every call with that class (thread safe).
// kNoClassSlot once the table is full; those classes fall back to dynamic_cast.
std::uint32_t component_class_slot(const std::type_info& type);

// Cached answers of one T: 0 not yet asked, 1 is a T, -1 is not. Relaxed atomics: two threads asking at once
// compute the same answer.
struct ClassVerdicts {
  std::atomic<signed char> verdict[kClassSlots]{};
};

template <class T, class C>
T* component_as(C& c) {
  static ClassVerdicts verdicts;
  const std::uint32_t slot = c.class_slot();
  if (slot >= kClassSlots) return dynamic_cast<T*>(&c);
  signed char v = verdicts.verdict[slot].load(std::memory_order_relaxed);
  if (v == 0) {
    v = dynamic_cast<T*>(&c) ? 1 : -1;
    verdicts.verdict[slot].store(v, std::memory_order_relaxed);
  }
  if (v < 0) return nullptr;
  // A T reached through a second base (not the Component one) needs the cast to adjust the pointer.
  if constexpr (std::is_base_of_v<C, T>)
    return static_cast<T*>(&c);
  else
    return dynamic_cast<T*>(&c);
}

// Frame hooks a class may leave to the base Component, which does nothing in them. The World never calls
// those hooks on such a class: most components of a scene (renderers, colliders) have no per-frame work, and
// a virtual call on each of them every frame and physics step added up. Which hooks a class leaves is read
// from the class itself where it is created (ClassHooks in component.h).
enum FrameHook : std::uint8_t { kHookPhysicsStep = 0, kHookFrame = 1, kHookAfterFrame = 2, kFrameHookCount = 3 };
template <class T>
struct ClassHooks;

}  // namespace detail
}  // namespace engine
