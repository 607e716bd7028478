/*
 * Moves the player's settings between the store, a PlayerSettings value and the running world.
 * read checks the stored numbers and falls back to defaults, rebind changes keys in memory, write
 * stores what differs, and apply_player_settings pushes values into audio, input, carts and
 * cameras. The kActions table ties the key handling together, its row order being the index into
 * keys. Keys must stay distinct between actions, which read checks and rebind preserves by
 * swapping.
 */
#include "game/menus/player_settings.h"

#include <algorithm>

#include "engine/audio/audio_system.h"
#include "engine/scene/components_of.h"
#include "engine/scene/world.h"
#include "engine/store/settings_store.h"
#include "packages/vehicle/vehicle_camera.h"
#include "packages/vehicle/vehicle_controller.h"

namespace game {

namespace {

using engine::Key;

// Rows follow the order of Action, since action_info and the keys array index by its value. The
// assertion below checks the number of rows, not their order.
constexpr ActionInfo kActions[] = {
    {"SteerLeft", "Steer left", Key::A},      {"SteerRight", "Steer right", Key::D},
    {"Throttle", "Throttle", Key::W},         {"Reverse", "Brake / reverse", Key::S},
    {"Park", "Park / handbrake", Key::Space}, {"Pause", "Pause", Key::P},
};
static_assert(std::size(kActions) == kActionCount);

struct Coded {
  Key key;
  std::int32_t code;
};
// Keys that are not a letter or a digit.
constexpr Coded kOtherCodes[] = {
    {Key::Space, 32},  {Key::Escape, 27},  {Key::Enter, 13},   {Key::Tab, 9},   {Key::Up, 1001},
    {Key::Down, 1002}, {Key::Left, 1003},  {Key::Right, 1004}, {Key::F1, 1101}, {Key::F2, 1102},
    {Key::F3, 1103},   {Key::Shift, 1201}, {Key::Ctrl, 1202},
};

// An absent key yields the fallback and passes the range test without a log line. A volume stored
// as 130 is logged and read as 80; the store itself is not changed.
std::int32_t read_ranged(const engine::SettingsStore& store, std::string_view key, std::int32_t lo,
                         std::int32_t hi, std::int32_t fallback, const PlayerSettings::Log& log) {
  const std::int32_t value = store.read_int(key, fallback);
  if (value >= lo && value <= hi) return value;
  if (log)
    log("settings: \"" + std::string(key) + "\" holds " + std::to_string(value) + ", not " +
        std::to_string(lo) + ".." + std::to_string(hi) + "; using " + std::to_string(fallback));
  return fallback;
}

}  // namespace

// Action::Count is not a valid argument: it would index past the table.
const ActionInfo& action_info(Action action) { return kActions[static_cast<std::size_t>(action)]; }

std::optional<Action> action_named(std::string_view name) {
  for (std::size_t i = 0; i < kActionCount; ++i)
    if (kActions[i].name == name) return static_cast<Action>(i);
  return std::nullopt;
}

std::string_view picture_size_label(PictureSize size) {
  switch (size) {
    case PictureSize::automatic:
      return "Auto";
    case PictureSize::full:
      return "Full";
    case PictureSize::three_quarters:
      return "3/4";
    case PictureSize::half:
      return "1/2";
  }
  return "Auto";
}

float picture_size_fraction(PictureSize size) {
  switch (size) {
    case PictureSize::three_quarters:
      return 0.75f;
    case PictureSize::half:
      return 0.5f;
    case PictureSize::automatic:
    case PictureSize::full:
      break;
  }
  return 1.0f;
}

std::string settings_keys::key_of(Action action) {
  return "Settings.Key." + std::string(action_info(action).name);
}

// One-character names are their own code, so A is stored as 65. Other keys need a row in
// kOtherCodes; without one the result is -1.
std::int32_t key_code(Key key) {
  const std::string_view name = engine::key_name(key);
  if (name.size() == 1) return static_cast<unsigned char>(name[0]);  // a letter or a digit
  for (const Coded& c : kOtherCodes)
    if (c.key == key) return c.code;
  return -1;
}

std::optional<Key> key_from_code(std::int32_t code) {
  for (std::size_t i = 0; i < engine::kKeyCount; ++i)
    if (key_code(static_cast<Key>(i)) == code) return static_cast<Key>(i);
  return std::nullopt;
}

bool reserved_key(Key key) {
  return key == Key::Up || key == Key::Down || key == Key::Left || key == Key::Right || key == Key::Enter ||
         key == Key::Escape;
}

std::string key_label(Key key) { return std::string(engine::key_name(key)); }

std::array<Key, kActionCount> PlayerSettings::default_keys() {
  std::array<Key, kActionCount> keys{};
  for (std::size_t i = 0; i < kActionCount; ++i) keys[i] = kActions[i].meaning;
  return keys;
}

engine::KeyMap PlayerSettings::key_map() const {
  // Clearing comes before binding, because one action's own key may be another's bound key. With
  // Steer left moved to F1, A means nothing and F1 counts as A; with Steer left and Steer right
  // swapped, A counts as D and D as A.
  engine::KeyMap map = engine::identity_key_map();
  // An action's own key that it no longer has means nothing, unless another action took it.
  for (const ActionInfo& a : kActions) map[static_cast<std::size_t>(a.meaning)] = Key::Count;
  for (std::size_t i = 0; i < kActionCount; ++i) map[static_cast<std::size_t>(keys[i])] = kActions[i].meaning;
  return map;
}

PlayerSettings PlayerSettings::read(const engine::SettingsStore& store, const Log& log) {
  namespace k = settings_keys;
  PlayerSettings s;
  s.sound = read_ranged(store, k::kSound, 0, 1, 1, log) == 1;
  s.volume = read_ranged(store, k::kVolume, kMinVolume, kMaxVolume, s.volume, log);
  s.steering = read_ranged(store, k::kSteering, kMinSteering, kMaxSteering, s.steering, log);
  s.camera = static_cast<CameraView>(read_ranged(store, k::kCamera, 0, 1, 0, log));
  s.ghost = read_ranged(store, k::kGhost, 0, 1, 1, log) == 1;
  s.picture = static_cast<PictureSize>(read_ranged(store, k::kPicture, 0, kPictureSizeCount - 1, 0, log));
  // Keys: each stored code must name a key that may be bound and that no other action holds; otherwise the
  // whole set goes back to its defaults (mixing defaults into a partly valid set could bind a key twice).
  std::array<Key, kActionCount> keys = default_keys();
  std::string problem;
  // keys[i] still holds the default here, so an action without a stored code reads its own default
  // key. The loop ends at the first problem.
  for (std::size_t i = 0; i < kActionCount && problem.empty(); ++i) {
    const std::string key = k::key_of(static_cast<Action>(i));
    const std::int32_t code = store.read_int(key, key_code(keys[i]));
    const std::optional<Key> bound = key_from_code(code);
    if (!bound || reserved_key(*bound)) {
      problem = "\"" + key + "\" holds " + std::to_string(code) + ", not a key that can be bound";
    } else {
      keys[i] = *bound;
    }
  }
  // Defaults take part in the comparison: with nothing stored for Steer left, a stored 65 for
  // Steer right clashes on A and the whole set is dropped.
  for (std::size_t i = 0; i < kActionCount && problem.empty(); ++i)
    for (std::size_t j = i + 1; j < kActionCount && problem.empty(); ++j)
      if (keys[i] == keys[j])
        problem = "\"" + k::key_of(static_cast<Action>(i)) + "\" and \"" + k::key_of(static_cast<Action>(j)) +
                  "\" both hold " + key_label(keys[i]);
  if (problem.empty()) {
    s.keys = keys;
  } else if (log) {
    log("settings: " + problem + "; using the default keys");
  }
  return s;
}

void PlayerSettings::write(engine::SettingsStore& store) const {
  namespace k = settings_keys;
  // The fallback must match the one read uses: a missing volume reads as 80, so a setting of 80
  // stores nothing.
  auto put = [&store](std::string_view key, std::int32_t value, std::int32_t fallback) {
    if (store.read_int(key, fallback) != value) store.write_int(key, value);
  };
  const PlayerSettings defaults;
  put(k::kSound, sound ? 1 : 0, 1);
  put(k::kVolume, volume, defaults.volume);
  put(k::kSteering, steering, defaults.steering);
  put(k::kCamera, static_cast<std::int32_t>(camera), 0);
  put(k::kGhost, ghost ? 1 : 0, 1);
  put(k::kPicture, static_cast<std::int32_t>(picture), 0);
  for (std::size_t i = 0; i < kActionCount; ++i)
    put(k::key_of(static_cast<Action>(i)), key_code(keys[i]), key_code(kActions[i].meaning));
}

// Changes the given settings in memory; storing and applying them is left to the caller. The
// refused and unchanged cases return before the search, leaving the keys as they were.
RebindResult rebind(PlayerSettings& settings, Action action, Key key) {
  const std::size_t i = static_cast<std::size_t>(action);
  const std::string label(action_info(action).label);
  if (reserved_key(key))
    return {
        RebindResult::Outcome::refused, std::nullopt,
        key_label(key) + " stays with the menus; " + label + " keeps " + key_label(settings.keys[i]) + "."};
  if (settings.keys[i] == key)
    return {RebindResult::Outcome::unchanged, std::nullopt, label + " stays on " + key_label(key) + "."};
  for (std::size_t j = 0; j < kActionCount; ++j) {
    if (j == i || settings.keys[j] != key) continue;
    // Since keys are distinct, one match is enough. With Throttle on W and Park on Space, binding
    // Throttle to Space leaves Park on W; the message reads keys[j] after the swap to name that
    // key.
    std::swap(settings.keys[i], settings.keys[j]);
    return {RebindResult::Outcome::swapped, static_cast<Action>(j),
            label + " is now " + key_label(key) + "; " + std::string(kActions[j].label) + " took " +
                key_label(settings.keys[j]) + "."};
  }
  settings.keys[i] = key;
  return {RebindResult::Outcome::bound, std::nullopt, label + " is now " + key_label(key) + "."};
}

void apply_player_settings(engine::World& world, const PlayerSettings& settings) {
  if (auto* audio = world.service<engine::AudioSystem>()) {
    // Mute and volume are set separately, so turning the sound off does not lose the volume: 80
    // still goes out as 0.8.
    audio->set_master_mute(!settings.sound);
    audio->set_master_volume(static_cast<float>(settings.volume) / 100.0f);
  }
  const engine::KeyMap map = settings.key_map();
  if (world.input().key_map() != map) world.input().set_key_map(map);
  const float sensitivity = static_cast<float>(settings.steering) / 100.0f;
  // Set on the carts found at each call, so one created later takes the setting at the next call.
  // A steering value of 50 arrives as 0.5.
  for (pkg::VehicleController* cart : engine::components_of<pkg::VehicleController>(world))
    cart->steer_sensitivity = sensitivity;
  for (pkg::VehicleCamera* camera : engine::components_of<pkg::VehicleCamera>(world))
    camera->high_view = settings.camera == CameraView::high;
}

}  // namespace game
