#pragma once
// WaypointPath: a path laid out in the scene. The object's children are the points, in child order (inactive
// children count too: a point is a place, not a thing that can be switched off). A path with `loop` is closed:
// after the last point it runs back to the first.
//
// Point positions are read from the children's world positions each time they are asked for, so a designer may
// move the path (or its points) at run time.
#include <cstddef>
#include <glm/glm.hpp>
#include <vector>

#include "engine/scene/component.h"

namespace pkg {

// A path's points as a polyline measured by distance along it. Distances run from 0 at the first point to
// length() at the last point (or, on a closed path, back at the first point again).
class PathShape {
 public:
  PathShape(std::vector<glm::vec3> points, bool closed);

  const std::vector<glm::vec3>& points() const { return points_; }
  bool closed() const { return closed_; }
  bool empty() const { return points_.empty(); }
  float length() const { return total_; }
  std::size_t segment_count() const;
  // Distance along the path at which point i lies.
  float distance_of_point(std::size_t i) const { return starts_[i]; }
  // The position at a distance. Distances outside 0..length() wrap round on a closed path and clamp on an open
  // one.
  glm::vec3 position_at(float distance) const;
  float wrap(float distance) const;
  // The segment a distance falls on (the segment from point i to point i + 1 is segment i).
  std::size_t segment_at(float distance) const;
  // The distance along the path of the path point closest to `position`.
  float closest_distance(glm::vec3 position) const;
  // The path point closest to `position`.
  std::size_t closest_point(glm::vec3 position) const;

 private:
  std::vector<glm::vec3> points_;
  std::vector<float> starts_;  // distance at each point
  bool closed_;
  float total_ = 0.0f;
};

class WaypointPath : public engine::Component {
  MALLCART_COMPONENT(WaypointPath)
 public:
  bool loop = false;

  std::size_t point_count() const { return object().child_count(); }
  glm::vec3 point(std::size_t i) const;  // world position of child i
  std::vector<glm::vec3> points() const;
  PathShape shape() const { return PathShape(points(), loop); }
};

}  // namespace pkg
