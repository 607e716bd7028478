/*
 * Numbers component classes on first request and records, per number, which frame hooks are empty.
 * A mutex guards the numbering; the hook masks and their change counter are atomics read without
 * it.
 */
#include "engine/scene/component_class.h"

#include <mutex>
#include <typeindex>
#include <unordered_map>

namespace engine::detail {

std::uint32_t component_class_slot(const std::type_info& type) {
  static std::mutex mutex;
  static std::unordered_map<std::type_index, std::uint32_t> slots;
  std::lock_guard lock(mutex);
  // size() is read before the insertion, so the first class gets 0 and the next 1.
  auto [it, added] = slots.try_emplace(std::type_index(type), static_cast<std::uint32_t>(slots.size()));
  return it->second < kClassSlots ? it->second : kNoClassSlot;
}

namespace {
std::atomic<std::uint8_t> empty_hooks[kClassSlots]{};
std::atomic<std::uint64_t> generation{0};
}  // namespace

void note_empty_hook(std::uint32_t slot, FrameHook hook) {
  if (slot >= kClassSlots) return;
  const auto bit = static_cast<std::uint8_t>(1u << hook);
  // fetch_or returns the old mask, so noting the same hook twice raises the generation only once.
  if ((empty_hooks[slot].fetch_or(bit, std::memory_order_relaxed) & bit) == 0)
    generation.fetch_add(1, std::memory_order_relaxed);
}

bool hook_is_empty(std::uint32_t slot, FrameHook hook) {
  return slot < kClassSlots && (empty_hooks[slot].load(std::memory_order_relaxed) & (1u << hook)) != 0;
}

std::uint64_t empty_hooks_generation() { return generation.load(std::memory_order_relaxed); }

}  // namespace engine::detail
