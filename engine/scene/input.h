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

enum class Key {
  Up, Down, Left, Right, W, A, S, D, Space, Escape, P, Enter, Tab, F1, F2, F3, M, R, Count
};

std::optional<Key> key_from_name(std::string_view name);
std::string_view key_name(Key key);

struct PointerEvent {
  enum class Kind { Down, Up } kind;
  glm::vec2 position;  // interface units: reference resolution, origin top-left
};

class Input {
 public:
  // Every change counts: a key that goes down and up again before the frame runs (a tap shorter than a
  // frame) reads as pressed and released in that frame, though it is no longer held.
  void set_key(Key key, bool down);
  bool key(Key key) const { return down_[index(key)]; }
  bool key_pressed(Key key) const { return pressed_[index(key)]; }
  bool key_released(Key key) const { return released_[index(key)]; }
  // The key is let go and this frame's press of it forgotten: something in front of the game took it.
  void swallow_key(Key key);

  // The back key of a phone; Escape on the desktop. Latched until the end of the frame.
  void press_back() { back_ = true; }
  bool back_pressed() const { return back_ || key_pressed(Key::Escape); }
  // The back key alone, without Escape: what a recording of the input keeps.
  bool back_latched() const { return back_; }

  // Named analogue axes in -1..1 ("steer", "throttle", "brake"), set by gamepads and scripts; they add
  // to the keyboard.
  void set_axis(const std::string& name, float value);
  float axis(std::string_view name) const;
  // The axes as set, without the keyboard's share.
  const std::map<std::string, float, std::less<>>& axes() const { return axes_; }

  void push_pointer(PointerEvent event) { pointer_events_.push_back(event); }
  std::vector<PointerEvent> take_pointer_events() { return std::exchange(pointer_events_, {}); }
  const std::vector<PointerEvent>& pointer_events() const { return pointer_events_; }
  glm::vec2 pointer_position() const { return pointer_position_; }
  void set_pointer_position(glm::vec2 p) { pointer_position_ = p; }
  bool pointer_held() const { return pointer_held_; }
  void set_pointer_held(bool held) { pointer_held_ = held; }

  // Called by the World at the end of every frame.
  void end_frame();

 private:
  static std::size_t index(Key key) { return static_cast<std::size_t>(key); }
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
