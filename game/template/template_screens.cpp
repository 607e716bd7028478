/*
 * Stateless helpers: callers pass in the world and the load handle, and the device is looked up as
 * a service that may be absent.
 */
#include "game/template/template_screens.h"

#include <algorithm>

#include "engine/device/device.h"
#include "engine/scene/world.h"
#include "engine/ui/ui_image.h"

namespace game::template_flow {

bool on_handheld(const engine::World& world) {
  const auto* device = world.service<engine::Device>();
  // Without a device service the platform counts as not handheld.
  if (!device) return false;
  return device->platform() == engine::Platform::Android || device->platform() == engine::Platform::IPhone;
}

void keep_screen_awake(engine::World& world) {
  if (auto* device = world.service<engine::Device>()) device->set_keep_screen_awake(true);
}

bool load_running(const std::shared_ptr<engine::BackgroundLoad>& load) {
  // A null handle counts as not running, so the menus can ask on each step before a load has
  // begun.
  return load && !load->done && !load->failed && !load->superseded;
}

void show_load_progress(engine::World& world, const std::shared_ptr<engine::BackgroundLoad>& load,
                        engine::UiImage* filler, bool clamp) {
  // Tested first, so a missing bar is logged only while a load runs.
  if (!load_running(load)) return;
  if (!filler) {
    world.log("Async not loaded!");
    return;
  }
  filler->set_fill(clamp ? std::clamp(load->progress, 0.0f, 1.0f) : load->progress);
}

}  // namespace game::template_flow
