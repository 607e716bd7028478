#pragma once
// The mall-world fixture scene loaded into a headless World with physics and navigation, stepped at 60
// frames a second. Tests reach its objects by path and add what a case needs.
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

#include "engine/scene/world.h"

namespace test {

inline const std::string kAssets = std::string(MALLCART_SOURCE_DIR) + "/assets";

inline engine::WorldSettings fixture_settings() {
  engine::WorldSettings s;
  s.asset_root = kAssets;
  s.background_loads_in_lockstep = true;  // loads take the same frames every run
  return s;
}

struct WorldFixture {
  static constexpr double kFrame = 1.0 / 60.0;
  engine::World world{fixture_settings()};

  // Loads `scene` (below the asset root), the world fixture by default.
  // Loads `scene` (below the asset root), the world fixture by default.
  explicit WorldFixture(const std::string& scene = "scenes/tests/world_fixture.json");

  engine::SceneObject& at(const std::string& path) {
    engine::SceneObject* o = world.find(path);
    if (!o) throw std::runtime_error("no object " + path);
    return *o;
  }
  template <class T>
  T& get(const std::string& path) {
    T* c = at(path).find_component<T>();
    if (!c) throw std::runtime_error("no component on " + path);
    return *c;
  }
  // Frames of kFrame real seconds each; the game clock runs at whatever the time scale is.
  void run(double real_seconds) {
    for (int n = static_cast<int>(real_seconds / kFrame + 0.5); n > 0; --n) world.tick(kFrame);
  }
  int count_log(const std::string& line) const {
    int n = 0;
    for (const auto& l : world.log_lines()) n += l == line;
    return n;
  }
};

}  // namespace test
