/*
 * Forwards menu requests to whichever partner exists at that moment. The partners are looked up
 * afresh on each call, so one that appears or goes between two calls is noticed. Scene changes
 * share one check for the loader, after which begin_loading and load_level differ in the loader
 * method they use.
 */
#include "game/menus/menu_calls.h"

#include "engine/device/device.h"
#include "engine/scene/world.h"
#include "engine/ui/text.h"
#include "game/ads/ads_manager.h"
#include "game/menus/level_loader.h"

namespace game {

void request_banner(engine::World& world) {
  if (AdsManager* ads = AdsManager::Instance.get())
    ads->ShowBanner();
  else
    world.log("no AdsManager: no banner requested");
}

void request_interstitial(engine::World& world) {
  if (AdsManager* ads = AdsManager::Instance.get())
    ads->ShowInterstitial();
  else
    world.log("no AdsManager: no interstitial requested");
}

namespace {
// True means the background load has been requested here, so the caller must stop; false means
// LevelLoader::instance is set and may be dereferenced.
bool without_loader(engine::World& world, std::string_view scene) {
  if (LevelLoader::instance) return false;
  world.log("no LevelLoader in the scene: loading " + std::string(scene) + " without a loading screen");
  world.load_scene_in_background(scene);
  return true;
}
}  // namespace

void begin_loading(engine::World& world, std::string_view scene) {
  if (without_loader(world, scene)) return;
  LevelLoader& loader = *LevelLoader::instance;
  loader.start_sequence(loader.LoadSceneAsynchronously(std::string(scene)));
}

void load_level(engine::World& world, std::string_view scene) {
  if (without_loader(world, scene)) return;
  LevelLoader::instance->LoadLevel(std::string(scene));
}

void open_link(engine::World& world, const std::string& url) {
  if (auto* device = world.service<engine::Device>())
    device->open_link(url);
  else
    world.log("no device: cannot open " + url);
}

void show_number(const engine::Ref<engine::Text>& text, int value) {
  if (text) text->set_text(std::to_string(value));
}

void set_child_active(const engine::Ref<engine::SceneObject>& parent, std::string_view name, bool active) {
  if (!parent) return;
  if (engine::SceneObject* child = parent->find_child(name)) child->set_active(active);
}

}  // namespace game
