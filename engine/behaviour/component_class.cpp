#include "engine/behaviour/component_class.h"

#include <atomic>
#include <mutex>
#include <typeindex>
#include <unordered_map>

namespace engine::detail {

namespace {

struct SlotTable {
  std::mutex mutex;  // taken only while the table is open
  std::unordered_map<std::type_index, std::uint32_t> slots;
  std::atomic<bool> closed{false};

  std::uint32_t find(const std::type_info& type) const {
    const auto it = slots.find(std::type_index(type));
    return it != slots.end() && it->second < kClassSlots ? it->second : kNoClassSlot;
  }
};

SlotTable& table() {
  static SlotTable t;
  return t;
}

}  // namespace

std::uint32_t component_class_slot(const std::type_info& type) {
  SlotTable& t = table();
  // Closing happens under the mutex, so every slot given before it is seen by whoever sees the table closed.
  if (t.closed.load(std::memory_order_acquire)) return t.find(type);
  std::lock_guard lock(t.mutex);
  if (t.closed.load(std::memory_order_relaxed)) return t.find(type);
  t.slots.try_emplace(std::type_index(type), static_cast<std::uint32_t>(t.slots.size()));
  return t.find(type);
}

void close_component_class_slots() {
  SlotTable& t = table();
  std::lock_guard lock(t.mutex);
  t.closed.store(true, std::memory_order_release);
}

bool component_class_slots_closed() { return table().closed.load(std::memory_order_acquire); }

}  // namespace engine::detail
