/*
 * Merges keys set directly and keyboard keys passed through a key map into one held flag per key,
 * with press and release edges. The setters and set_key_map() leave the comparison of old and new
 * state to refresh(). Edges pile up until end_frame() clears them, so they must be read before
 * that call.
 */
#include "engine/scene/input.h"

#include <algorithm>

namespace engine {

namespace {
// Indexed by Key, so the order must follow the enum: the assertion below compares only the counts
// and would not notice two names swapped.
constexpr std::string_view kKeyNames[] = {
    "Up", "Down", "Left", "Right", "W", "A", "S", "D", "Space", "Escape", "P", "Enter", "Tab",
    "F1", "F2",   "F3",   "M",     "R", "B", "C", "E", "F",     "G",      "H", "I",     "J",
    "K",  "L",    "N",    "O",     "Q", "T", "U", "V", "X",     "Y",      "Z", "0",     "1",
    "2",  "3",    "4",    "5",     "6", "7", "8", "9", "Shift", "Ctrl"};
static_assert(std::size(kKeyNames) == static_cast<std::size_t>(Key::Count));
}  // namespace

std::optional<Key> key_from_name(std::string_view name) {
  for (std::size_t i = 0; i < std::size(kKeyNames); ++i)
    if (kKeyNames[i] == name) return static_cast<Key>(i);
  return std::nullopt;
}

std::string_view key_name(Key key) { return kKeyNames[static_cast<std::size_t>(key)]; }

KeyMap identity_key_map() {
  KeyMap map{};
  for (std::size_t i = 0; i < kKeyCount; ++i) map[i] = static_cast<Key>(i);
  return map;
}

void Input::refresh(Key key) {
  const std::size_t i = index(key);
  bool down = direct_[i];
  // Several keyboard keys may mean the same key: with W and Up both mapped to Up, letting go of W
  // leaves Up held, without a release edge.
  for (std::size_t t = 0; t < kKeyCount && !down; ++t) down = typed_[t] && key_map_[t] == key;
  if (down && !down_[i]) pressed_[i] = true;
  if (!down && down_[i]) released_[i] = true;
  down_[i] = down;
}

void Input::set_key(Key key, bool down) {
  direct_[index(key)] = down;
  refresh(key);
}

void Input::set_typed_key(Key typed, bool down) {
  const std::size_t t = index(typed);
  if (down && !typed_[t] && !typed_pressed_) typed_pressed_ = typed;
  typed_[t] = down;
  if (key_map_[t] != Key::Count) refresh(key_map_[t]);
}

void Input::set_key_map(const KeyMap& map) {
  const KeyMap old = key_map_;
  // Cleared before the refreshes, so each old meaning loses its keyboard source; one held through
  // set_key stays down. New meanings need no refresh, as no typed key is held now.
  typed_ = {};
  key_map_ = map;
  for (Key meant : old)
    if (meant != Key::Count) refresh(meant);
}

bool Input::any_pressed() const {
  if (pointer_pressed_ || back_ || typed_pressed_) return true;
  for (bool p : pressed_)
    if (p) return true;
  return false;
}

void Input::swallow_key(Key key) {
  const std::size_t i = index(key);
  // Its sources still hold it; it comes back only with a new press.
  down_[i] = false;
  pressed_[i] = false;
  released_[i] = false;
}

void Input::set_axis(const std::string& name, float value) { axes_[name] = std::clamp(value, -1.0f, 1.0f); }

float Input::axis(std::string_view name) const {
  auto it = axes_.find(name);
  float value = it == axes_.end() ? 0.0f : it->second;
  auto held = [this](Key k) { return key(k) ? 1.0f : 0.0f; };
  if (name == "steer")
    value += held(Key::Right) + held(Key::D) - held(Key::Left) - held(Key::A);
  else if (name == "throttle")
    value += held(Key::Up) + held(Key::W) - held(Key::Down) - held(Key::S);
  // Right and D together add 2 and are cut to 1; Left and Right cancel out.
  return std::clamp(value, -1.0f, 1.0f);
}

void Input::end_frame() {
  pressed_ = {};
  released_ = {};
  back_ = false;
  typed_pressed_.reset();
  pointer_pressed_ = false;
}

}  // namespace engine
