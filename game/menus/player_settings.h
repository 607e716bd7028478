#pragma once
// The player's own settings: sound, steering sensitivity, camera, the ghost, the picture size and the keys
// of the driving actions. They live in the settings store beside the progress, under keys of their own
// ("Settings.*", and the ghost's older "ShowGhost"), and are read once at start. A stored value the game
// cannot use (out of range, an unknown key code, a key bound twice) is replaced by its default for the run
// with one log line naming the key; the stored value stays until the player changes that setting.
//
// Key bindings work as a key map: the key bound to an action counts as the action's own key (Steer left is
// A, whatever the player pressed for it), so the key bindings of the interface, the cart's handbrake and
// the steering axes follow the player's choice without knowing of it. The arrow keys, Enter and Escape
// stay with the menus (and the arrows also drive); they cannot be bound. A key bound to another action
// swaps: that action takes the key the rebound one had. A key no action uses keeps its own meaning.
#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "engine/scene/input.h"

namespace engine {
class SettingsStore;
class World;
}  // namespace engine

namespace game {

enum class Action { SteerLeft, SteerRight, Throttle, Reverse, Park, Pause, Count };
inline constexpr std::size_t kActionCount = static_cast<std::size_t>(Action::Count);

enum class CameraView { chase = 0, high = 1 };

// How large the window draws the 3D scene: chosen from the frame times to keep play smooth, or a fixed
// share of the window per side. The stored codes never change meaning.
enum class PictureSize { automatic = 0, full = 1, three_quarters = 2, half = 3 };
inline constexpr int kPictureSizeCount = 4;
// "Auto", "Full", "3/4", "1/2": what the dialog shows.
std::string_view picture_size_label(PictureSize size);
// The fixed share of the window per side; 1 for automatic (which starts there).
float picture_size_fraction(PictureSize size);

struct ActionInfo {
  std::string_view name;   // in the store key and the dialog's operation argument: "SteerLeft"
  std::string_view label;  // shown to the player: "Steer left"
  engine::Key meaning;     // the key the rest of the game knows the action by
};
const ActionInfo& action_info(Action action);
std::optional<Action> action_named(std::string_view name);

namespace settings_keys {
inline constexpr std::string_view kSound = "Settings.Sound";        // 1 on, 0 off; default 1
inline constexpr std::string_view kVolume = "Settings.Volume";      // percent 0..100; default 80
inline constexpr std::string_view kSteering = "Settings.Steering";  // percent 50..150; default 100
inline constexpr std::string_view kCamera = "Settings.Camera";      // 0 chase, 1 high; default 0
inline constexpr std::string_view kPicture = "Settings.Picture";    // PictureSize code; default 0 (Auto)
// 1 shown, 0 hidden; default 1. Older than the "Settings." keys: the window reads it under this name.
inline constexpr std::string_view kGhost = "ShowGhost";
// "Settings.Key.<action name>": the key's code (key_code), default the action's own key.
std::string key_of(Action action);
}  // namespace settings_keys

inline constexpr int kMinVolume = 0, kMaxVolume = 100, kVolumeStep = 10;
inline constexpr int kMinSteering = 50, kMaxSteering = 150, kSteeringStep = 10;

// The stored code of a key: letters and digits as their character, Space 32, Escape 27, Enter 13, Tab 9,
// the others from 1001 up. Codes never change meaning, whatever the order of engine::Key.
std::int32_t key_code(engine::Key key);
std::optional<engine::Key> key_from_code(std::int32_t code);
// The arrow keys, Enter and Escape: the menus' keys, never bound to an action.
bool reserved_key(engine::Key key);
// "Space", "A", "7": what the dialog shows.
std::string key_label(engine::Key key);

struct PlayerSettings {
  bool sound = true;
  int volume = 80;     // [%] 0..100
  int steering = 100;  // [%] 50..150: scales the steering input and how fast the wheel turns in
  CameraView camera = CameraView::chase;
  bool ghost = true;  // the best play's ghost drives beside the cart
  // Read by the window, which alone draws a picture; a run that must repeat its pictures draws full size.
  PictureSize picture = PictureSize::automatic;
  std::array<engine::Key, kActionCount> keys = default_keys();

  static std::array<engine::Key, kActionCount> default_keys();
  engine::Key key(Action a) const { return keys[static_cast<std::size_t>(a)]; }
  // Typed key -> the key it counts as.
  engine::KeyMap key_map() const;

  using Log = std::function<void(std::string)>;
  static PlayerSettings read(const engine::SettingsStore& store, const Log& log);
  // Writes every setting whose stored value differs (each committed before the call returns).
  void write(engine::SettingsStore& store) const;
};

struct RebindResult {
  enum class Outcome { bound, swapped, unchanged, refused } outcome;
  std::optional<Action> other;  // swapped: the action that took the old key
  std::string message;          // one line for the dialog
};
// Binds `action` to `key` under the rules above.
RebindResult rebind(PlayerSettings& settings, Action action, engine::Key key);

// Puts the settings to work in `world`: the sound's master volume and mute, the key map, every cart's
// steering sensitivity and every follow camera's view. Cheap enough to call every frame; the key map is
// only replaced when it changed.
void apply_player_settings(engine::World& world, const PlayerSettings& settings);

}  // namespace game
