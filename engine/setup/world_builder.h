#pragma once
// Builds a World with the engine systems a run asks for and the services lent to it. The systems go in one
// fixed order whatever order they were asked for in (physics, navigation, interface, sound), so every World
// runs their frame work in the same order.
//
//   auto world = engine::WorldBuilder(settings).service(&store).physics().interface().build();
#include <filesystem>
#include <functional>
#include <glm/vec3.hpp>
#include <memory>
#include <optional>
#include <vector>

#include "engine/audio/audio_backend.h"
#include "engine/scene/world.h"

namespace engine {

class WorldBuilder {
 public:
  explicit WorldBuilder(WorldSettings settings = {});
  WorldBuilder(WorldBuilder&&) noexcept;
  WorldBuilder& operator=(WorldBuilder&&) noexcept;
  ~WorldBuilder();

  WorldSettings& settings() { return settings_; }

  // Rigid bodies, trigger volumes and contacts (the PhysicsSystem and Physics services). Gravity in m/s².
  WorldBuilder& physics(glm::vec3 gravity = {0.0f, -9.81f, 0.0f}) &;
  // Navmeshes and crowd agents (the NavSystem service). Meshes built in play are kept under `cache_dir` and
  // read back on the next load of the same scene; empty keeps none.
  WorldBuilder& navigation(std::filesystem::path cache_dir = {}) &;
  // Pointer presses and releases delivered to the screen-space interface.
  WorldBuilder& interface() &;
  // Sound emitters and listeners (the AudioSystem service), played through `backend`; silent when null.
  WorldBuilder& audio(std::unique_ptr<AudioBackend> backend = nullptr) &;

  // Lends `lent` to the World, looked up there as T. It must outlive the World.
  template <class T>
  WorldBuilder& service(T* lent) & {
    services_.push_back([lent](World& world) { world.set_service<T>(lent); });
    return *this;
  }

  // The same on a builder being written in one expression, so the expression can be handed on by value.
  WorldBuilder&& physics(glm::vec3 gravity = {0.0f, -9.81f, 0.0f}) && { return std::move(physics(gravity)); }
  WorldBuilder&& navigation(std::filesystem::path cache_dir = {}) && {
    return std::move(navigation(std::move(cache_dir)));
  }
  WorldBuilder&& interface() && { return std::move(interface()); }
  WorldBuilder&& audio(std::unique_ptr<AudioBackend> backend = nullptr) && {
    return std::move(audio(std::move(backend)));
  }
  template <class T>
  WorldBuilder&& service(T* lent) && {
    return std::move(service<T>(lent));
  }

  // Puts the services and systems asked for into `world` (for a World held by value, or one whose services
  // need its address first). A builder installs once: the sound backend goes with it.
  void install(World& world);
  // A new World with the builder's settings and what was asked for.
  std::unique_ptr<World> build();

 private:
  WorldSettings settings_;
  std::vector<std::function<void(World&)>> services_;
  std::optional<glm::vec3> gravity_;
  std::optional<std::filesystem::path> nav_cache_;
  bool interface_ = false;
  bool audio_ = false;
  std::unique_ptr<AudioBackend> audio_backend_;
};

}  // namespace engine
