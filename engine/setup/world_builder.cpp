/*
 * Collects the choices for a World and applies them in one go. The setters only record what was
 * asked for; install() then lends the services and adds the chosen systems in its own fixed order,
 * whatever order the setters were called in.
 */
#include "engine/setup/world_builder.h"

#include "engine/audio/audio_backend.h"
#include "engine/audio/audio_system.h"
#include "engine/audio/silent_audio_backend.h"
#include "engine/nav/nav_system.h"
#include "engine/physics/physics_system.h"
#include "engine/ui/ui_system.h"

namespace engine {

WorldBuilder::WorldBuilder(WorldSettings settings) : settings_(std::move(settings)) {}
WorldBuilder::WorldBuilder(WorldBuilder&&) noexcept = default;
WorldBuilder& WorldBuilder::operator=(WorldBuilder&&) noexcept = default;
WorldBuilder::~WorldBuilder() = default;

WorldBuilder& WorldBuilder::physics(glm::vec3 gravity) & {
  gravity_ = gravity;
  return *this;
}

WorldBuilder& WorldBuilder::navigation(std::filesystem::path cache_dir) & {
  nav_cache_ = std::move(cache_dir);
  return *this;
}

WorldBuilder& WorldBuilder::interface() & {
  interface_ = true;
  return *this;
}

WorldBuilder& WorldBuilder::audio(std::unique_ptr<AudioBackend> backend) & {
  audio_ = true;
  audio_backend_ = std::move(backend);
  return *this;
}

void WorldBuilder::install(World& world) {
  // Services go in before the systems, so they are already there while a system is installed.
  for (auto& lend : services_) lend(world);
  // Systems run their frame work in the order they were added.
  if (gravity_) install_physics(world, *gravity_);
  if (nav_cache_) {
    NavSystem& nav = NavSystem::install(world);
    // An empty path still turns navigation on, only without setting a cache directory.
    if (!nav_cache_->empty()) nav.set_cache_dir(*nav_cache_);
  }
  if (interface_) world.add_system(std::make_unique<UiSystem>());
  if (audio_) {
    // audio() given a null backend ends up here with the silent one.
    if (!audio_backend_) audio_backend_ = std::make_unique<SilentAudioBackend>();
    AudioSystem::install(world, std::move(audio_backend_));
    // The backend now belongs to that world's audio, so another install() adds none until audio()
    // is called again.
    audio_ = false;
  }
}

std::unique_ptr<World> WorldBuilder::build() {
  auto world = std::make_unique<World>(settings_);
  install(*world);
  return world;
}

}  // namespace engine
