#pragma once
// Small pieces the template menus and gameplay interface share: the platform test, the screen-awake request,
// background scene loads and their loading bar.
#include <memory>
#include <string_view>

namespace engine {
class UiImage;
class World;
struct BackgroundLoad;
}  // namespace engine

namespace game::template_flow {

// True on an Android or iPhone device (adverts that only phones get).
bool on_handheld(const engine::World& world);
void keep_screen_awake(engine::World& world);

// Until the load has put its scene in place, or failed or was superseded (the engine logs those).
bool load_running(const std::shared_ptr<engine::BackgroundLoad>& load);

// Loading bar of the template menus, once a physics step: the load's progress into `filler`, clamped to 0..1
// when `clamp` is set; with no bar configured the line "Async not loaded!" is logged instead.
void show_load_progress(engine::World& world, const std::shared_ptr<engine::BackgroundLoad>& load,
                        engine::UiImage* filler, bool clamp);

}  // namespace game::template_flow
