#include "packages/waypoint/path_mover.h"

#include <algorithm>
#include <cmath>
#include <glm/gtc/quaternion.hpp>

#include "engine/scene/world.h"

namespace pkg {

namespace {

// The rotation whose forward (+Z) points along `direction` with world up kept where possible, reached from
// `from` by a turn of at most max_degrees (a negative limit turns all the way).
glm::quat turn_toward(glm::quat from, glm::vec3 direction, float max_degrees) {
  const glm::vec3 dir = glm::normalize(direction);
  const glm::vec3 up = std::abs(dir.y) > 0.999f ? glm::vec3(0, 0, 1) : glm::vec3(0, 1, 0);
  const glm::vec3 right = glm::normalize(glm::cross(up, dir));
  const glm::quat goal = glm::quat_cast(glm::mat3(right, glm::cross(dir, right), dir));
  if (max_degrees < 0.0f) return goal;
  const float angle = glm::degrees(2.0f * std::acos(std::min(std::abs(glm::dot(from, goal)), 1.0f)));
  if (angle <= max_degrees || angle < 1e-4f) return goal;
  return glm::slerp(from, goal, max_degrees / angle);
}

}  // namespace

void PathMover::pause() {
  paused_ = true;
  resume_pending_ = false;
}

void PathMover::resume(float delay_seconds) {
  if (delay_seconds > 0.0f) {
    resume_pending_ = true;
    resume_at_ = world().clock().time + delay_seconds;
    return;
  }
  paused_ = false;
  resume_pending_ = false;
}

bool PathMover::is_paused() const {
  return paused_ && !(resume_pending_ && world().clock().time >= resume_at_);
}

const PathShape& PathMover::current_shape() const {
  // The shape follows from the points and closedness alone, so equal points give the very same shape.
  const bool c = closed();
  const auto& points = path->object().children();
  if (shape_ && shape_->closed() == c && shape_->points().size() == points.size()) {
    std::size_t i = 0;
    while (i < points.size() && points[i]->position() == shape_->points()[i]) ++i;
    if (i == points.size()) return *shape_;
  }
  shape_.emplace(path->points(), c);
  return *shape_;
}

float PathMover::progress() const {
  if (finished_) return 1.0f;
  if (!path) return 0.0f;
  const float length = current_shape().length();
  return length > 0.0f ? along_ / length : 0.0f;
}

std::size_t PathMover::next_point() const {
  if (!path || path->point_count() == 0) return 0;
  const PathShape& shape = current_shape();
  if (finished_) return closed() ? 0 : shape.points().size() - 1;
  return (shape.segment_at(along_) + 1) % shape.points().size();
}

void PathMover::place(const PathShape& shape) {
  along_ = shape.closest_distance(object().position());
  laps_ = 0;
  finished_ = false;
  placed_on_ = path;
  object().set_position(shape.position_at(along_));
  face(shape, 0.0f);
}

void PathMover::face(const PathShape& shape, float dt) {
  const glm::vec3 here = object().position();
  glm::vec3 ahead = shape.position_at(along_ + std::max(look_ahead, 0.01f));
  // At the end of an open path the look-ahead point is the object's own position: keep the last heading.
  if (glm::length(ahead - here) < 1e-4f) return;
  const float max_degrees = turn_speed > 0.0f && dt > 0.0f ? turn_speed * dt : -1.0f;
  object().set_rotation(turn_toward(object().rotation(), ahead - here, max_degrees));
}

void PathMover::on_frame() {
  if (!path) return;
  const double now = world().clock().time;
  double dt = world().clock().delta;
  if (paused_) {
    if (!resume_pending_ || now < resume_at_) return;
    // Only the part of this frame after the resume fell due counts.
    dt = std::min(dt, now - resume_at_);
    paused_ = resume_pending_ = false;
  }
  if (finished_ && placed_on_ == path) return;

  const PathShape& shape = current_shape();
  if (shape.segment_count() == 0 || shape.length() <= 0.0f) return;
  if (placed_on_ != path) place(shape);

  along_ += std::max(speed, 0.0f) * static_cast<float>(dt);
  if (along_ >= shape.length()) {
    if (loop) {
      const int whole = static_cast<int>(along_ / shape.length());
      laps_ += whole;
      along_ -= static_cast<float>(whole) * shape.length();
    } else {
      // The end of the path: the last point, or on a closed path the first point, one lap on.
      along_ = shape.length();
      laps_ += closed() ? 1 : 0;
      finished_ = true;
    }
  }
  object().set_position(shape.position_at(along_));
  face(shape, static_cast<float>(dt));
}

}  // namespace pkg
