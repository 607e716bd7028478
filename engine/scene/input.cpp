#include "engine/scene/input.h"

#include <algorithm>

namespace engine {

namespace {
constexpr std::string_view kKeyNames[] = {"Up", "Down", "Left", "Right", "W",  "A",  "S",  "D", "Space",
                                          "Escape", "P", "Enter", "Tab", "F1", "F2", "F3", "M", "R"};
static_assert(std::size(kKeyNames) == static_cast<std::size_t>(Key::Count));
}  // namespace

std::optional<Key> key_from_name(std::string_view name) {
  for (std::size_t i = 0; i < std::size(kKeyNames); ++i)
    if (kKeyNames[i] == name) return static_cast<Key>(i);
  return std::nullopt;
}

std::string_view key_name(Key key) { return kKeyNames[static_cast<std::size_t>(key)]; }

void Input::set_key(Key key, bool down) {
  const std::size_t i = index(key);
  if (down && !down_[i]) pressed_[i] = true;
  if (!down && down_[i]) released_[i] = true;
  down_[i] = down;
}

void Input::swallow_key(Key key) {
  const std::size_t i = index(key);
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
  return std::clamp(value, -1.0f, 1.0f);
}

void Input::end_frame() {
  pressed_ = {};
  released_ = {};
  back_ = false;
}

}  // namespace engine
