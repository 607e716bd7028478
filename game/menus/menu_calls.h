#pragma once
// What the menu screens ask of their partners: adverts from the run's AdsManager, scene changes through the
// scene's LevelLoader, links through the device, and the coin texts. A missing partner is logged and skipped,
// so a screen built without one still runs.
#include <string>
#include <string_view>

#include "engine/base/ref.h"

namespace engine {
class SceneObject;
class Text;
class World;
}  // namespace engine

namespace game {

void request_banner(engine::World& world);
void request_interstitial(engine::World& world);

// Begins the loader's load sequence for `scene` as a sequence running on the loader's own object, as a caller
// of LoadSceneAsynchronously does. Without a LevelLoader the scene loads in the background without a loading
// screen.
void begin_loading(engine::World& world, std::string_view scene);
// LoadLevel of the scene's LevelLoader (same fallback).
void load_level(engine::World& world, std::string_view scene);

// Opens `url` through the device's link opener, which refuses anything but http and https addresses.
void open_link(engine::World& world, const std::string& url);

void show_number(const engine::Ref<engine::Text>& text, int value);

// Sets the active state of the child named `name` of `parent`; nothing when either is missing.
void set_child_active(const engine::Ref<engine::SceneObject>& parent, std::string_view name, bool active);

}  // namespace game
