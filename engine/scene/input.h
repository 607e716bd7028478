#pragma once
// Input state for one frame, written by the front-end (window, gamepad) or a headless script before the
// frame runs, and read by behaviours during it.
#include <array>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <glm/vec2.hpp>

namespace engine {

// The first keys are the ones the game acts on; the letters, digits and modifiers after R are there so a
// player can bind an action to any of them.
// clang-format off
enum class Key {
  Up, Down, Left, Right, W, A, S, D, Space, Escape, P, Enter, Tab, F1, F2, F3, M, R,
  B, C, E, F, G, H, I, J, K, L, N, O, Q, T, U, V, X, Y, Z,
  Num0, Num1, Num2, Num3, Num4, Num5, Num6, Num7, Num8, Num9, Shift, Ctrl,
  Count
};
// clang-format on
inline constexpr std::size_t kKeyCount = static_cast<std::size_t>(Key::Count);

// What each keyboard key means to the game: the key it stands for, or Key::Count for none. The player's
// bindings make it; the identity map is the default.
using KeyMap = std::array<Key, kKeyCount>;
KeyMap identity_key_map();

std::optional<Key> key_from_name(std::string_view name);
std::string_view key_name(Key key);

struct PointerEvent {
  enum class Kind { Down, Up } kind;
  glm::vec2 position;  // interface units: reference resolution, origin top-left
  // Which pointer: 0 is the mouse (and the first finger on a touch screen, scripts, the autopilot), 1 and
  // up each further finger. Every pointer holds a press of its own, so fingers press controls together.
  int pointer = 0;
};

class Input {
 public:
  // Every change counts: a key that goes down and up again before the frame runs (a tap shorter than a
  // frame) reads as pressed and released in that frame, though it is no longer held.
  // set_key is a key held by a source the player's key map does not apply to (a pad button, a test);
  // set_typed_key is a key of the keyboard, which counts as the key the key map makes of it.
  void set_key(Key key, bool down);
  void set_typed_key(Key typed, bool down);
  // Replaces the key map. Keyboard keys held now count as let go until they are pressed again, so a key
  // whose meaning changed under the finger does not act under its new meaning.
  void set_key_map(const KeyMap& map);
  const KeyMap& key_map() const { return key_map_; }
  // The first keyboard key that went down since the last frame, as typed (before the key map).
  std::optional<Key> typed_pressed() const { return typed_pressed_; }
  // Any key or the pointer went down since the last frame.
  bool any_pressed() const;
  bool key(Key key) const { return down_[index(key)]; }
  bool key_pressed(Key key) const { return pressed_[index(key)]; }
  bool key_released(Key key) const { return released_[index(key)]; }
  // The key is let go and this frame's press of it forgotten: something in front of the game took it.
  void swallow_key(Key key);

  // The back key of a phone; Escape on the desktop. Latched until the end of the frame.
  void press_back() { back_ = true; }
  bool back_pressed() const { return back_ || key_pressed(Key::Escape); }
  // A dialog in front took this frame's back key (and Escape).
  void swallow_back() {
    back_ = false;
    swallow_key(Key::Escape);
  }
  // The back key alone, without Escape: what a recording of the input keeps.
  bool back_latched() const { return back_; }

  // Named analogue axes in -1..1 ("steer", "throttle", "brake"), set by gamepads and scripts; they add
  // to the keyboard.
  void set_axis(const std::string& name, float value);
  float axis(std::string_view name) const;
  // The axes as set, without the keyboard's share.
  const std::map<std::string, float, std::less<>>& axes() const { return axes_; }

  void push_pointer(PointerEvent event) {
    if (event.kind == PointerEvent::Kind::Down) pointer_pressed_ = true;
    pointer_events_.push_back(event);
  }
  std::vector<PointerEvent> take_pointer_events() { return std::exchange(pointer_events_, {}); }
  const std::vector<PointerEvent>& pointer_events() const { return pointer_events_; }
  // Where pointer 0 is and whether it is held: what a slider it pressed follows.
  glm::vec2 pointer_position() const { return pointer_position_; }
  void set_pointer_position(glm::vec2 p) { pointer_position_ = p; }
  bool pointer_held() const { return pointer_held_; }
  void set_pointer_held(bool held) { pointer_held_ = held; }

  // Called by the World at the end of every frame.
  void end_frame();

 private:
  static std::size_t index(Key key) { return static_cast<std::size_t>(key); }
  // The key's held state from its sources, with a press or release edge when it changed.
  void refresh(Key key);
  std::array<bool, kKeyCount> direct_{};  // held through set_key
  std::array<bool, kKeyCount> typed_{};   // keyboard keys held, as typed
  KeyMap key_map_ = identity_key_map();
  std::optional<Key> typed_pressed_;
  bool pointer_pressed_ = false;
  std::array<bool, static_cast<std::size_t>(Key::Count)> down_{};
  std::array<bool, static_cast<std::size_t>(Key::Count)> pressed_{};   // went down since the last frame
  std::array<bool, static_cast<std::size_t>(Key::Count)> released_{};  // went up since the last frame
  bool back_ = false;
  std::map<std::string, float, std::less<>> axes_;
  std::vector<PointerEvent> pointer_events_;
  glm::vec2 pointer_position_{0.0f};
  bool pointer_held_ = false;
};

}  // namespace engine
