#pragma once
// The thin wrapper through which the game reads and writes its saved keys. Every call goes to the World's
// settings store; a write is committed before it returns.
#include <cstdint>
#include <string_view>

namespace engine {
class World;
}

namespace game::saved {

// 0 when the key was never written.
std::int32_t get(engine::World& world, std::string_view key);
std::int32_t get(engine::World& world, std::string_view key, std::int32_t default_value);
void set(engine::World& world, std::string_view key, std::int32_t value);
// Writes a coin balance that a purchase lowered, marked kPurchaseMark in the store's write trace: a balance
// that drops without this mark is lost coins.
inline constexpr std::string_view kPurchaseMark = "purchase";
void spend(engine::World& world, std::string_view key, std::int32_t remaining);

}  // namespace game::saved
