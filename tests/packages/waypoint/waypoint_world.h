#pragma once
// A headless world stepped at 50 frames a second (one physics step a frame), with a helper that lays out a
// WaypointPath as child objects.
#include <cmath>
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "engine/scene/world.h"
#include "packages/waypoint/waypoint_path.h"

namespace waypoint_test {

constexpr double kFrame = 0.02;

inline pkg::WaypointPath& lay_path(engine::World& world, const std::string& name,
                                   const std::vector<glm::vec3>& points, bool loop = false) {
  engine::SceneObject& path = world.create_object(name);
  for (std::size_t i = 0; i < points.size(); ++i) {
    engine::SceneObject& p = world.create_object("P" + std::to_string(i));
    p.set_parent(&path);
    p.set_position(points[i]);
  }
  auto& component = path.add_component<pkg::WaypointPath>();
  component.loop = loop;
  return component;
}

inline void run(engine::World& world, double seconds) {
  for (long i = 0, n = std::lround(seconds / kFrame); i < n; ++i) world.tick(kFrame);
}

inline float flat_distance(glm::vec3 a, glm::vec3 b) { return glm::length(glm::vec2(a.x - b.x, a.z - b.z)); }

}  // namespace waypoint_test
