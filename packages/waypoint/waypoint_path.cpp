/*
 * Measures a polyline once, as running distances at its points, and answers queries from that
 * table. Distances are first wrapped or clamped into range, then matched to a segment and
 * interpolated within it. WaypointPath supplies the points from its child objects; a shape is a
 * snapshot and does not follow later moves.
 */
#include "packages/waypoint/waypoint_path.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace pkg {

// starts_ gets one entry more than there are segments, so starts_[s + 1] is valid for each segment
// s. Points (0,0,0), (3,0,0), (3,0,4) give 0, 3, 7 when open and 0, 3, 7, 12 when closed.
PathShape::PathShape(std::vector<glm::vec3> points, bool closed) : points_(std::move(points)), closed_(closed) {
  starts_.push_back(0.0f);
  for (std::size_t i = 0; i < segment_count(); ++i) {
    total_ += glm::length(points_[(i + 1) % points_.size()] - points_[i]);
    starts_.push_back(total_);
  }
}

std::size_t PathShape::segment_count() const {
  if (points_.size() < 2) return 0;
  return closed_ ? points_.size() : points_.size() - 1;
}

float PathShape::wrap(float distance) const {
  if (total_ <= 0.0f) return 0.0f;
  if (!closed_) return std::clamp(distance, 0.0f, total_);
  // fmod keeps the sign of its input: on a closed length of 12, -2 stays -2 and becomes 10 below,
  // while 12 itself becomes 0.
  float d = std::fmod(distance, total_);
  return d < 0.0f ? d + total_ : d;
}

std::size_t PathShape::segment_at(float distance) const {
  if (segment_count() == 0) return 0;
  const float d = wrap(distance);
  // The last start not beyond d; the end of the path belongs to the last segment.
  auto it = std::upper_bound(starts_.begin(), starts_.end(), d);
  // With starts 0, 3, 7, distance 3 gives segment 1, since a point belongs to the segment it
  // begins. Distance 7 gives 2, which the next line cuts back to 1.
  std::size_t segment = static_cast<std::size_t>(std::max<std::ptrdiff_t>(it - starts_.begin() - 1, 0));
  return std::min(segment, segment_count() - 1);
}

glm::vec3 PathShape::position_at(float distance) const {
  if (points_.empty()) return glm::vec3(0.0f);
  if (segment_count() == 0) return points_.front();
  const float d = wrap(distance);
  const std::size_t s = segment_at(d);
  const glm::vec3 a = points_[s];
  const glm::vec3 b = points_[(s + 1) % points_.size()];
  const float span = starts_[s + 1] - starts_[s];
  // Two points in the same place make a segment of no length; returning its start avoids dividing
  // by zero.
  return span > 0.0f ? a + (b - a) * std::clamp((d - starts_[s]) / span, 0.0f, 1.0f) : a;
}

float PathShape::closest_distance(glm::vec3 position) const {
  if (segment_count() == 0) return 0.0f;
  float best = 0.0f;
  float best_gap = std::numeric_limits<float>::max();
  for (std::size_t s = 0; s < segment_count(); ++s) {
    const glm::vec3 a = points_[s];
    const glm::vec3 ab = points_[(s + 1) % points_.size()] - a;
    const float len2 = glm::dot(ab, ab);
    // t is the share of the segment at which the perpendicular from the position lands, held to
    // 0..1 so that the nearest spot never leaves the segment.
    const float t = len2 > 0.0f ? std::clamp(glm::dot(position - a, ab) / len2, 0.0f, 1.0f) : 0.0f;
    const glm::vec3 p = a + ab * t;
    const float gap = glm::dot(position - p, position - p);
    if (gap < best_gap) {
      best_gap = gap;
      best = starts_[s] + t * (starts_[s + 1] - starts_[s]);
    }
  }
  // On a closed path the end of the last segment is the first point, so it is reported as 0 rather
  // than the full length.
  return wrap(best);
}

std::size_t PathShape::closest_point(glm::vec3 position) const {
  std::size_t best = 0;
  for (std::size_t i = 1; i < points_.size(); ++i)
    if (glm::length(points_[i] - position) < glm::length(points_[best] - position)) best = i;
  // Ties go to the lower index, and an empty path also gives 0, so callers check the point count
  // first.
  return best;
}

glm::vec3 WaypointPath::point(std::size_t i) const {
  engine::SceneObject* child = object().child(i);
  return child ? child->position() : object().position();
}

std::vector<glm::vec3> WaypointPath::points() const {
  std::vector<glm::vec3> out;
  out.reserve(object().child_count());
  for (const auto& child : object().children()) out.push_back(child->position());
  return out;
}

}  // namespace pkg
