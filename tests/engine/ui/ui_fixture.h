#pragma once
// Shared by the interface tests: a probe component whose operations and pointer hooks write to a journal, and
// a World loaded from an inline scene.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/behaviour/registry.h"
#include "engine/scene/scene_file.h"
#include "engine/scene/world.h"
#include "engine/ui/register.h"
#include "engine/ui/ui_box.h"

namespace engine {
inline void PrintTo(const UiBox& r, std::ostream* os) {
  *os << "{(" << r.min.x << ", " << r.min.y << ") " << r.size.x << "x" << r.size.y << "}";
}
}  // namespace engine

namespace uitest {

inline std::vector<std::string>& journal() {
  static std::vector<std::string> lines;
  return lines;
}

class Probe : public engine::Component {
  MALLCART_COMPONENT(Probe)
 public:
  void Ping() { note("Ping"); }
  void Count(int n) { note("Count " + std::to_string(n)); }
  void Say(std::string s) { note("Say " + s); }
  void Level(float v) { note("Level " + std::to_string(v)); }
  void Flag(bool b) { note(b ? "Flag true" : "Flag false"); }
  void on_press() override { note("down"); }
  void on_release() override { note("up"); }

 private:
  void note(const std::string& what) { journal().push_back(object().name() + "." + what); }
};

inline void register_components() {
  auto& r = engine::ComponentRegistry::global();
  if (r.find("Probe")) return;
  engine::register_ui_components(r);
  r.add<Probe>("Probe")
      .op("Ping", &Probe::Ping)
      .op("Count", &Probe::Count)
      .op("Say", &Probe::Say)
      .op("Level", &Probe::Level)
      .op("Flag", &Probe::Flag);
}

// Builds `objects` (the scene file's "objects" array) as the file "ui_scene.json". Returns the load errors;
// with none the scene is loaded into `world`.
inline std::vector<std::string> load(engine::World& world, const std::string& objects) {
  register_components();
  engine::SceneData data{"ui_scene.json", "UiTest", nlohmann::json::parse(objects)};
  auto built = engine::build_scene_objects(world, data);
  if (!built) {
    journal().clear();
    return engine::error_lines(built.errors());
  }
  world.discard_detached(*built);
  world.load_scene_now(data, data.name, 0);
  journal().clear();
  return {};
}

// Throws (failing the test at once) when the scene has errors, so the test never reads a half-built world.
inline void load_ok(engine::World& world, const std::string& objects) {
  auto errors = load(world, objects);
  if (!errors.empty()) throw std::runtime_error(errors.front());
}

}  // namespace uitest
