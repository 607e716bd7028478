/*
 * Reads and writes saved integers through the World's settings store, which is looked up on each
 * call. Without a store, reads give the default and writes do nothing.
 */
#include "game/core/saved.h"

#include "engine/scene/world.h"
#include "engine/store/settings_store.h"

namespace game::saved {

namespace {
// The message is logged on each call that finds no store, reads included.
engine::SettingsStore* store(engine::World& world) {
  auto* s = world.service<engine::SettingsStore>();
  if (!s) world.log("no settings store: progress is not kept");
  return s;
}
}  // namespace

std::int32_t get(engine::World& world, std::string_view key) { return get(world, key, 0); }

std::int32_t get(engine::World& world, std::string_view key, std::int32_t default_value) {
  auto* s = store(world);
  return s ? s->read_int(key, default_value) : default_value;
}

void set(engine::World& world, std::string_view key, std::int32_t value) {
  if (auto* s = store(world)) s->write_int(key, value);
}

// Takes the balance left, not the price: spending 30 of 100 coins passes 70.
void spend(engine::World& world, std::string_view key, std::int32_t remaining) {
  if (auto* s = store(world)) s->write_int(key, remaining, kPurchaseMark);
}

}  // namespace game::saved
