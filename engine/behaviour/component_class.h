#pragma once
// Fast "is this component a T?" for the component look-ups that run every frame.
//
// A dynamic_cast walks the class hierarchy and, with our shared libraries, compares class names as strings at
// every level; a miss on an object with several components cost more than the rest of a frame's behaviour
// work. The answer only depends on the component's concrete class, so each concrete class gets a small slot
// number, and each T keeps one cached answer per slot.
#include <atomic>
#include <cstdint>
#include <type_traits>
#include <typeinfo>

namespace engine {

class Component;

namespace detail {

inline constexpr std::uint32_t kClassSlots = 1024;
inline constexpr std::uint32_t kNoClassSlot = 0xffffffffu;

// Slot of a concrete component class, the same in every World of the process. A class gets its slot when it
// is registered (ComponentRegistry::add), so slots follow the order of registration, which is the code's, and
// not the order in which the Worlds of the process happened to attach classes first: the World groups its
// components by slot, and components_of<T> hands out a base's subclasses in that order. Until the table is
// closed a class first met when attached takes the next slot (tests register as they go); once it is closed
// the table never changes, is read without a lock, and such a class has kNoClassSlot, as have the classes
// past kClassSlots: they fall back to dynamic_cast and a World list of their own. Thread safe.
std::uint32_t component_class_slot(const std::type_info& type);
// Closes the table for the rest of the process; the global registry's freeze does it.
void close_component_class_slots();
bool component_class_slots_closed();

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
