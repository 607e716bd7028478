#include "engine/behaviour/component_class.h"

#include <mutex>
#include <typeindex>
#include <unordered_map>

namespace engine::detail {

std::uint32_t component_class_slot(const std::type_info& type) {
  static std::mutex mutex;
  static std::unordered_map<std::type_index, std::uint32_t> slots;
  std::lock_guard lock(mutex);
  auto [it, added] = slots.try_emplace(std::type_index(type), static_cast<std::uint32_t>(slots.size()));
  return it->second < kClassSlots ? it->second : kNoClassSlot;
}

}  // namespace engine::detail
